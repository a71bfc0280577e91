// Draws the game's icon: a small board of coloured tiles seen from above on a rounded square,
// with the white ball on its start tile. Run by the build; the PNG it writes is installed.
//
//   make_icon OUT.png [SIZE]     (SIZE in pixels, default 256)
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "engine/io/png.hpp"
#include "engine/io/texture.hpp"

namespace {

using engine::Color;

// How much of the pixel [x, x+1) x [y, y+1) a shape covers, by 4 x 4 samples: smooth edges.
template <typename Inside>
float Coverage(int x, int y, Inside inside) {
  int hits = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) hits += inside(x + (i + 0.5f) / 4, y + (j + 0.5f) / 4) ? 1 : 0;
  }
  return hits / 16.0f;
}

Color Over(const Color& under, const Color& c, float a) {
  return {under.r + (c.r - under.r) * a, under.g + (c.g - under.g) * a,
          under.b + (c.b - under.b) * a, under.a + (1.0f - under.a) * a};
}

bool InRoundedBox(float px, float py, float x0, float y0, float x1, float y1, float r) {
  const float cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r && px >= x0 && px <= x1 &&
         py >= y0 && py <= y1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: make_icon OUT.png [SIZE]\n";
    return 2;
  }
  const int size = argc == 3 ? std::atoi(argv[2]) : 256;
  if (size < 16 || size > 4096) {
    std::cerr << "make_icon: SIZE must be 16 to 4096 pixels\n";
    return 2;
  }
  const float s = static_cast<float>(size);
  const Color background{0.19f, 0.3f, 0.47f, 1};
  const Color floor{0.93f, 0.93f, 0.9f, 1}, wall{0.18f, 0.18f, 0.22f, 1};
  const Color blue{0.25f, 0.45f, 0.95f, 1}, green{0.3f, 0.8f, 0.4f, 1},
      yellow{0.98f, 0.8f, 0.2f, 1}, red{0.9f, 0.3f, 0.3f, 1};
  // A 4 x 4 board, row 0 at the bottom: painted corners, one wall, the red start tile.
  const Color* board[4][4] = {{&blue, &blue, &floor, &red},
                              {&blue, &floor, &floor, &floor},
                              {&floor, &floor, &wall, &green},
                              {&yellow, &floor, &green, &green}};
  engine::Texture icon(size, size);
  const float margin = s * 0.04f, radius = s * 0.18f;
  const float boardLo = s * 0.14f, cell = (s - 2 * boardLo) / 4, gap = cell * 0.1f;
  const float ballX = boardLo + 3.5f * cell, ballY = boardLo + 3.5f * cell, ballR = cell * 0.36f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Image rows run from the bottom, so the board reads as it does in the game.
      Color c{0, 0, 0, 0};
      c = Over(c, background, Coverage(x, y, [&](float px, float py) {
                 return InRoundedBox(px, py, margin, margin, s - margin, s - margin, radius);
               }));
      for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
          const float x0 = boardLo + col * cell + gap, y0 = boardLo + row * cell + gap;
          const float a = Coverage(x, y, [&](float px, float py) {
            return InRoundedBox(px, py, x0, y0, x0 + cell - 2 * gap, y0 + cell - 2 * gap, gap);
          });
          if (a > 0) c = Over(c, *board[3 - row][col], a);
        }
      }
      const float a = Coverage(x, y, [&](float px, float py) {
        return (px - ballX) * (px - ballX) + (py - ballY) * (py - ballY) <= ballR * ballR;
      });
      if (a > 0) {
        // Lit from the top left: lighter there, a little grey toward the bottom right.
        const float light = std::clamp(
            1.0f - 0.25f * ((x - ballX) - (y - ballY)) / (2 * ballR) - 0.1f, 0.7f, 1.0f);
        c = Over(c, Color{light, light, light, 1}, a);
      }
      icon.SetPixel(x, y, c);
    }
  }
  try {
    engine::SavePng(icon, argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "make_icon: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

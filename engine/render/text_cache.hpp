#pragma once
// Text turned into textures with SDL2_ttf, kept from frame to frame: a label is rendered and
// uploaded again only when what it shows, its pixel size, its wrap width or its alignment
// changes. Its colour is not part of the texture (the glyphs are white and the draw tints them),
// so a label that changes colour costs no upload either.
//
// Each frame: BeginFrame, Get for every label drawn, EndFrame, which frees the textures of labels
// not drawn in the frame. GL work needs the renderer's context to be current.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/ui/graphic.hpp"

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

/// The font drawn when none is set: fonts/DejaVuSans.ttf in the data folder when there is one,
/// else the system's DejaVu Sans (fonts-dejavu-core).
[[nodiscard]] std::string DefaultFontPath();

class TextCache {
 public:
  struct Texture {
    unsigned int id = 0;  // a GL texture, 0 for nothing to draw
    int width = 0, height = 0;
    // Different for every upload, where GL may give a new texture the number of one freed.
    std::uint32_t serial = 0;
  };
  /// Who a texture belongs to: a label (index 0) or a line of the overlay (its owner, line index).
  using Key = std::pair<const void*, int>;

  TextCache() = default;
  ~TextCache();  // closes the fonts; the GL textures must have gone with Release or Forget
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// The font file; "" for DefaultFontPath(). Changing it drops every texture (context current).
  void SetFontPath(std::string path);
  [[nodiscard]] const std::string& FontPath() const { return fontPath_; }

  void BeginFrame();
  /// The texture of `text` for `key`; null when there is nothing to draw (empty text, or the
  /// font cannot be opened: that is said once, as an error line naming the file).
  const Texture* Get(Key key, const std::string& text, int pixelSize, int wrapWidth,
                     TextAlignment alignment);
  void EndFrame();

  /// Textures made since BeginFrame.
  [[nodiscard]] int Uploads() const { return uploads_; }
  [[nodiscard]] std::size_t Size() const { return entries_.size(); }

  /// Frees every texture (the context must be current).
  void Release();
  /// Forgets every texture without GL calls (the context went with its window).
  void Forget() { entries_.clear(); }

 private:
  struct Entry {
    std::string text;
    int pixelSize = 0, wrapWidth = 0;
    TextAlignment alignment = TextAlignment::Center;
    Texture texture;
    bool used = false;
  };
  TTF_Font* Font(int pixelSize);
  void Render(Entry& e);

  std::string fontPath_;
  bool ttfInit_ = false;
  bool failed_ = false;             // the font could not be opened; said once
  std::map<int, TTF_Font*> fonts_;  // by pixel size
  std::map<Key, Entry> entries_;
  int uploads_ = 0;
  std::uint32_t serials_ = 0;
};

}  // namespace engine::render

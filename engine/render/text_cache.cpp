/*
 * Renders label strings into GL textures and hands them out by key. Get compares a request with
 * what its entry last showed and calls Render only on a difference; Render asks Font for the size,
 * which starts SDL2_ttf and opens the file on first need. The used flag ties the frame calls
 * together: BeginFrame clears it, Get sets it, and EndFrame drops the entries still without it. A
 * failed font stays failed until SetFontPath is given a different path.
 */
#include "engine/render/text_cache.hpp"

#include <SDL2/SDL_ttf.h>
#include "engine/render/gl.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"

namespace engine::render {
namespace {

constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// SDL2_ttf sizes fonts in points at 72 dpi, so a point is a pixel; beyond this a line would not
// fit any texture a phone can hold.
constexpr int kMaxPixelSize = 512;

int WrappedAlign(TextAlignment a) {
  switch (a) {
    case TextAlignment::Left:
      return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlignment::Right:
      return TTF_WRAPPED_ALIGN_RIGHT;
    case TextAlignment::Center:
      break;
  }
  return TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

std::string DefaultFontPath() {
  // The error_code overload makes a folder that cannot be read count as no file instead of
  // throwing. The system path is returned unchecked; a missing file shows up when Font opens it.
  std::error_code ec;
  const std::filesystem::path inData =
      std::filesystem::path(Paths::DataDir()) / "fonts" / "DejaVuSans.ttf";
  if (std::filesystem::is_regular_file(inData, ec)) return inData.string();
  return kSystemFont;
}

TextCache::~TextCache() {
  // Fonts have to be closed before TTF_Quit, which shuts down the library they belong to.
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  if (ttfInit_) TTF_Quit();
}

void TextCache::SetFontPath(std::string path) {
  if (path == fontPath_) return;
  fontPath_ = std::move(path);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
  failed_ = false;
  // Entries must go too: Get does not compare the font, so an unchanged label would keep its old
  // glyphs.
  Release();
}

TTF_Font* TextCache::Font(int pixelSize) {
  // Sizes already open are still served after another size has failed, since failed_ is looked at
  // only afterwards.
  if (const auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
  if (failed_) return nullptr;
  const std::string path = fontPath_.empty() ? DefaultFontPath() : fontPath_;
  if (!ttfInit_) {
    if (TTF_Init() != 0) {
      Log::Error("Text is not drawn: the font library did not start ({})", TTF_GetError());
      failed_ = true;
      return nullptr;
    }
    ttfInit_ = true;
  }
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) {
    Log::Error("Text is not drawn: cannot open the font {} ({})", path, TTF_GetError());
    failed_ = true;
    return nullptr;
  }
  fonts_.emplace(pixelSize, font);
  return font;
}

void TextCache::BeginFrame() {
  uploads_ = 0;
  for (auto& [key, e] : entries_) e.used = false;
}

void TextCache::Render(Entry& e) {
  if (e.texture.id) glDeleteTextures(1, &e.texture.id);
  e.texture = {};
  if (e.text.empty()) return;
  TTF_Font* font = Font(e.pixelSize);
  if (!font) return;
  TTF_SetFontWrappedAlign(font, WrappedAlign(e.alignment));
  SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(
      font, e.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(e.wrapWidth));
  if (!rendered) return;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (!rgba) return;
  glGenTextures(1, &e.texture.id);
  glBindTexture(GL_TEXTURE_2D, e.texture.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The row length counts pixels, so the pitch in bytes is divided by the 4 bytes of a pixel: a
  // 416 byte pitch is 104 pixels, even if the text is 101 wide. It goes back to 0 after the
  // upload, so that later uploads read tightly packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  e.texture.width = rgba->w;
  e.texture.height = rgba->h;
  e.texture.serial = ++serials_;
  SDL_FreeSurface(rgba);
  ++uploads_;
}

const TextCache::Texture* TextCache::Get(Key key, const std::string& text, int pixelSize,
                                         int wrapWidth, TextAlignment alignment) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  wrapWidth = std::max(0, wrapWidth);
  Entry& e = entries_[key];
  e.used = true;
  const bool fresh = e.texture.id == 0 && e.pixelSize == 0;
  if (fresh || e.text != text || e.pixelSize != pixelSize || e.wrapWidth != wrapWidth ||
      e.alignment != alignment) {
    // Stored before Render, so a failed attempt also counts as seen and is not repeated each
    // frame.
    e.text = text;
    e.pixelSize = pixelSize;
    e.wrapWidth = wrapWidth;
    e.alignment = alignment;
    Render(e);
  }
  return e.texture.id ? &e.texture : nullptr;
}

void TextCache::EndFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.used) {
      ++it;
      continue;
    }
    if (it->second.texture.id) glDeleteTextures(1, &it->second.texture.id);
    it = entries_.erase(it);
  }
}

void TextCache::Release() {
  for (auto& [key, e] : entries_) {
    if (e.texture.id) glDeleteTextures(1, &e.texture.id);
  }
  entries_.clear();
}

}  // namespace engine::render

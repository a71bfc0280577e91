#pragma once
// What a UI element shows: a coloured rectangle (Image) or a line of text (Text), filling the
// rectangle of the engine::RectTransform on the same object. A graphic with `raycastTarget` also
// makes its element one the pointer can hit (see UiEventSystem).
#include <string>
#include <utility>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"

namespace engine {

class Graphic : public Component {
 public:
  static constexpr std::uint32_t kDrawList = kListDrawPass;  // the drawing pass reads it
  [[nodiscard]] const engine::Color& Color() const { return color_; }
  void SetColor(const engine::Color& c) { color_ = c; }
  /// Whether the pointer can hit this element (= true).
  [[nodiscard]] bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

 protected:
  Graphic() = default;

 private:
  engine::Color color_ = engine::Color::White();
  bool raycastTarget_ = true;
};

/// A filled rectangle. With `fillAmount` below 1 only that part of it is drawn, from its left
/// edge (a progress bar); the pointer still hits the whole rectangle.
class Image : public Graphic {
 public:
  /// The part drawn, 0..1 from the left (= 1); values outside are taken as the nearer end.
  [[nodiscard]] float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = amount; }

 private:
  float fillAmount_ = 1.0f;
};

enum class TextAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

/// A text label drawn inside its rectangle in DejaVu Sans: lines break at '\n' and wrap at the
/// rectangle's width, the block is placed by `alignment` across and `verticalAlignment` up and
/// down, and what does not fit is cut off at the rectangle's edges. With `richText` the tags <b>, <i>,
/// <color=NAME> and <size=N> (and their closings) are taken out of what is drawn.
class Text : public Graphic {
 public:
  // A member function cannot share its class's name, so the getter is GetText().
  [[nodiscard]] const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  /// Height of a line in canvas units (= 36); values below 1 draw as 1.
  [[nodiscard]] int FontSize() const { return fontSize_; }
  void SetFontSize(int size) { fontSize_ = size; }
  [[nodiscard]] TextAlignment Alignment() const { return alignment_; }  // = Center
  void SetAlignment(TextAlignment a) { alignment_ = a; }
  [[nodiscard]] engine::VerticalAlignment VerticalAlignment() const {  // = Middle
    return verticalAlignment_;
  }
  void SetVerticalAlignment(engine::VerticalAlignment a) { verticalAlignment_ = a; }
  /// Whether rich-text tags are taken out of what is drawn (= true).
  [[nodiscard]] bool RichText() const { return richText_; }
  void SetRichText(bool on) { richText_ = on; }
  /// What is drawn: the text, without its rich-text tags when `richText` is on.
  [[nodiscard]] std::string ShownText() const;

 private:
  std::string text_;
  int fontSize_ = 36;
  TextAlignment alignment_ = TextAlignment::Center;
  engine::VerticalAlignment verticalAlignment_ = engine::VerticalAlignment::Middle;
  bool richText_ = true;
};

}  // namespace engine

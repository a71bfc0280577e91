/*
 * Binds the interface's components and enums to the names and accessors the type registry works
 * with. Members are bound to a getter and setter pair or to a plain field, but a button's click
 * listeners have a reader and writer of their own, because each entry is checked against the
 * registered click actions and against the object it targets. Both functions use the same three
 * keys, so a key changed in one must change in the other.
 */
#include "engine/ui/ui_types.hpp"

#include <string>
#include <vector>

#include "engine/data/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/click_actions.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

// [{"target": "Canvas/Panel", "component": "LevelEndPanel", "method": "NextLevel"}, ...]
void ReadClickListeners(Button& button, const Json& j, ReadContext& ctx) {
  // The steps below rely on Fail not returning: they index into the value and dereference a lookup
  // without checking again. An empty array passes and leaves the button with an empty list.
  if (!j.is_array()) ctx.Fail(ctx.Describe(j) + " is not a list of click listeners");
  std::vector<Button::AuthoredListener> list;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const ReadContext::Scope at(ctx, i);
    const Json& e = j[i];
    if (!e.is_object()) {
      ctx.Fail(ctx.Describe(e) + R"( is not a click listener {"target", "component", "method"})");
    }
    // Unknown keys are looked for before missing ones, so a misspelt "methd" is reported under its
    // own name rather than as a missing "method".
    for (const auto& [key, value] : e.items()) {
      if (key != "target" && key != "component" && key != "method") {
        const ReadContext::Scope in(ctx, key);
        ctx.Fail("unknown field \"" + key + "\" (expected target, component, method)");
      }
    }
    // The element is const, so indexing it cannot add an absent key; the lookups below need all
    // three to exist.
    for (const char* key : {"target", "component", "method"}) {
      if (!e.contains(key)) ctx.Fail(std::string("missing field \"") + key + "\"");
    }
    Button::AuthoredListener l;
    {
      // The component is read first because both the action lookup and the target check need its
      // name. The braces end each scope before the next field's begins.
      const ReadContext::Scope in(ctx, "component");
      detail::ReadString(e["component"], l.component, ctx);
    }
    {
      const ReadContext::Scope in(ctx, "method");
      detail::ReadString(e["method"], l.method, ctx);
      // An action is found by component and method together, so a method registered for another
      // component does not count.
      if (!ClickActions::Find(l.component, l.method)) {
        ctx.Fail("no click action " + l.component + "." + l.method +
                 " is registered (ClickActions::Register)");
      }
    }
    {
      const ReadContext::Scope in(ctx, "target");
      bool isNull = false;
      const std::string& wanted = l.component;
      // The predicate accepts exactly the component name read above, so l.component must be filled
      // in by now.
      SceneObject* o = detail::ReadObjectPath(
          e["target"], ctx, isNull, [&wanted](const std::string& name) { return name == wanted; });
      if (isNull) ctx.Fail("a click listener needs a target object, not null");
      // Find's result is dereferenced unchecked because the method step has already refused
      // unregistered pairs. If o is null while isNull is false, this check is skipped and the null
      // target is stored.
      if (o && !ClickActions::Find(l.component, l.method)->find(*o)) {
        ctx.Fail("the object " + ctx.Describe(e["target"]) + " has no " + l.component);
      }
      l.target = o;
    }
    list.push_back(std::move(l));
  }
  // Set once, after the whole array has passed, so a failing entry leaves the button's earlier
  // listeners as they were.
  button.SetAuthoredListeners(std::move(list));
}

Json WriteClickListeners(const Button& button, WriteContext&) {
  // Starts as an array so that a button without listeners writes [], which the reader accepts, and
  // not null, which it refuses.
  Json out = Json::array();
  for (const Button::AuthoredListener& l : button.AuthoredListeners()) {
    out.push_back({{"target", detail::WriteObjectPath(l.target.Get())},
                   {"component", l.component},
                   {"method", l.method}});
  }
  return out;
}

}  // namespace

void RegisterUiTypes(TypeRegistry& registry) {
  // Property goes through the getter and setter, while Field binds the data member itself, so no
  // setter runs for it. The quoted names are independent of the C++ ones and stay the same when a
  // member is renamed.
  registry.RegisterComponent<RectTransform>("RectTransform")
      .Property("anchoredPosition", &RectTransform::AnchoredPosition,
                &RectTransform::SetAnchoredPosition)
      .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
      .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
      .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot);
  registry.RegisterEnum<ScreenMatchMode>("ScreenMatchMode",
                                         {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                          {"Expand", ScreenMatchMode::Expand},
                                          {"Shrink", ScreenMatchMode::Shrink}});
  registry.RegisterComponent<Canvas>("Canvas")
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("screenMatchMode", &Canvas::screenMatchMode)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
      .Field("sortingOrder", &Canvas::sortingOrder);
  registry.RegisterComponent<Image>("Image")
      .Property("color", &Image::Color, &Image::SetColor)
      .Property("raycastTarget", &Image::RaycastTarget, &Image::SetRaycastTarget)
      .Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount);
  registry.RegisterEnum<TextAlignment>(
      "TextAlignment",
      {{"Left", TextAlignment::Left}, {"Center", TextAlignment::Center}, {"Right", TextAlignment::Right}});
  registry.RegisterEnum<VerticalAlignment>("VerticalAlignment",
                                           {{"Top", VerticalAlignment::Top},
                                            {"Middle", VerticalAlignment::Middle},
                                            {"Bottom", VerticalAlignment::Bottom}});
  // The text setter is wrapped in a lambda that takes the string by value and moves it on to
  // SetText.
  registry.RegisterComponent<Text>("Text")
      .Property("text", &Text::GetText, [](Text& t, std::string s) { t.SetText(std::move(s)); })
      .Property("fontSize", &Text::FontSize, &Text::SetFontSize)
      .Property("alignment", &Text::Alignment, &Text::SetAlignment)
      .Property("verticalAlignment", &Text::VerticalAlignment, &Text::SetVerticalAlignment)
      .Property("color", &Text::Color, &Text::SetColor)
      .Property("raycastTarget", &Text::RaycastTarget, &Text::SetRaycastTarget)
      .Property("richText", &Text::RichText, &Text::SetRichText);
  registry.RegisterComponent<Button>("Button")
      .Property("interactable", &Button::Interactable, &Button::SetInteractable)
      .Field("targetGraphic", &Button::targetGraphic)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor)
      .Custom("onClick", ReadClickListeners, WriteClickListeners);
}

}  // namespace engine

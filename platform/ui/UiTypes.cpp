#include "platform/ui/UiTypes.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

namespace iw {

namespace {
using namespace ui;

template <class T>
void graphicFields(TypeBuilder<T>& b) {
  b.template field<Color>("color", &T::color).template field<bool>("raycastTarget", &T::raycastTarget);
}

template <class T>
void selectableFields(TypeBuilder<T>& b) {
  b.template field<bool>("interactable", &T::interactable)
      .template field<ColorBlock>("colors", &T::colors)
      .template field<Ref<Graphic>>("targetGraphic", &T::targetGraphic)
      .computed("isPressed", [](T& x) { return x.isPressed(); })
      .op("interactable", static_cast<void (T::*)(bool)>(&T::setInteractable));
}
// Enums, colour blocks and the layout components: canvases, their scalers and groups.
void registerLayoutTypes() {
  registerEnum<TextAnchor>({{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
                            {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
  registerEnum<FontStyle>({{"Normal", 0}, {"Bold", 1}});
  registerEnum<ImageType>({{"Simple", 0}, {"Filled", 1}});
  registerEnum<FillMethod>({{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
  registerEnum<Direction>({{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  registerEnum<MovementType>({{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
  registerEnum<ScaleMode>({{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});

  TypeBuilder<ColorBlock>::record("ColorBlock")
      .field("normalColor", &ColorBlock::normalColor)
      .field("highlightedColor", &ColorBlock::highlightedColor)
      .field("pressedColor", &ColorBlock::pressedColor)
      .field("disabledColor", &ColorBlock::disabledColor)
      .field("colorMultiplier", &ColorBlock::colorMultiplier)
      .field("fadeDuration", &ColorBlock::fadeDuration);

  TypeBuilder<RectTransform>::component("RectTransform")
      .field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("sizeDelta", &RectTransform::sizeDelta)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .computed("rect", [](RectTransform& r) { return r.rect(); })
      .computed("size", [](RectTransform& r) { return r.size(); })
      .computed("screenRect", [](RectTransform& r) { return r.screenRect(); })
      .op("setSizeWithCurrentAnchors", &RectTransform::setSizeWithCurrentAnchors);

  TypeBuilder<Canvas>::component("Canvas").field("sortingOrder", &Canvas::sortingOrder);
  TypeBuilder<CanvasScaler>::component("CanvasScaler")
      .field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .field("referenceResolution", &CanvasScaler::referenceResolution)
      .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .field("scaleFactor", &CanvasScaler::scaleFactor)
      // Every widget's size is divided by these.
      .check("referenceResolution", [](CanvasScaler& c) {
        if (!(c.referenceResolution.x > 0 && c.referenceResolution.y > 0))
          throw LoadError("must be above 0 in both directions");
      })
      .check("scaleFactor", [](CanvasScaler& c) {
        if (!(c.scaleFactor > 0)) throw LoadError("must be above 0");
      });
  TypeBuilder<CanvasGroup>::component("CanvasGroup")
      .field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  TypeBuilder<RectMask2D>::component("RectMask2D");
}

// What draws: images and texts.
void registerGraphicTypes() {
  auto image = TypeBuilder<Image>::component("Image");
  graphicFields(image);
  image.field("sprite", &Image::sprite)
      .field("imageType", &Image::type)  // "type" names the component in scene files
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillAmount", &Image::fillAmount)
      .field("fillClockwise", &Image::fillClockwise)
      .field("preserveAspect", &Image::preserveAspect)
      .field("cornerRadius", &Image::cornerRadius)
      .field("gradientColor", &Image::gradientColor)
      .field("outlineWidth", &Image::outlineWidth)
      .field("outlineColor", &Image::outlineColor)
      .field("shadowColor", &Image::shadowColor)
      .field("shadowOffset", &Image::shadowOffset)
      .field("shadowSoftness", &Image::shadowSoftness);

  auto raw = TypeBuilder<RawImage>::component("RawImage");
  graphicFields(raw);
  raw.field("texture", &RawImage::texture).field("uvRect", &RawImage::uvRect);

  auto text = TypeBuilder<Text>::component("Text");
  graphicFields(text);
  text.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("fontStyle", &Text::fontStyle)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("lineSpacing", &Text::lineSpacing)
      .field("shadow", &Text::shadow)
      .field("shadowColor", &Text::shadowColor)
      .field("shadowOffset", &Text::shadowOffset)
      .field("outline", &Text::outline)
      .field("outlineColor", &Text::outlineColor)
      .field("outlineWidth", &Text::outlineWidth);
}
}  // namespace

// The widgets the pointer works (registered here, a friend of theirs, for their private state).
void registerUiTypes() {
  registerLayoutTypes();
  registerGraphicTypes();
  auto button = TypeBuilder<Button>::component("Button");
  selectableFields(button);
  button.field("onClick", &Button::onClick)
      .field("hotkey", &Button::hotkey)
      // The label's text, so "Canvas/Menu/Play.text" reads and writes what the button shows.
      .computed("text", [](Button& b) {
        Text* t = b.label();
        return t ? t->text : std::string();
      })
      .op("text", &Button::setLabel)
      .op("Press", &Button::press);

  auto field = TypeBuilder<TextField>::component("TextField");
  selectableFields(field);
  field.field("text", &TextField::text)
      .field("placeholder", &TextField::placeholder)
      .field("allowed", &TextField::allowed)
      .field("maxLength", &TextField::maxLength)
      .field("upperCase", &TextField::upperCase)
      .field("textComponent", &TextField::textComponent)
      .field("onSubmit", &TextField::onSubmit)
      .computed("focused", [](TextField& f) { return f.focused(); })
      .op("setText", &TextField::setText)
      .op("Focus", &TextField::focus)
      .op("Blur", &TextField::blur);

  auto toggle = TypeBuilder<Toggle>::component("Toggle");
  selectableFields(toggle);
  toggle.field("isOn", &Toggle::isOn_)
      .field("graphic", &Toggle::graphic)
      .field("onValueChanged", &Toggle::onValueChanged)
      .op("isOn", &Toggle::setIsOn)
      .op("isOn", &Toggle::isOn)
      .op("SetIsOnWithoutNotify", &Toggle::setIsOnWithoutNotify);

  auto slider = TypeBuilder<Slider>::component("Slider");
  selectableFields(slider);
  slider.field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("direction", &Slider::direction)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("value", &Slider::value_)
      .field("onValueChanged", &Slider::onValueChanged)
      .computed("normalizedValue", [](Slider& s) { return s.normalizedValue(); })
      .op("value", &Slider::setValue)
      .op("value", &Slider::value)
      .op("SetValueWithoutNotify", &Slider::setValueWithoutNotify);

  auto bar = TypeBuilder<Scrollbar>::component("Scrollbar");
  selectableFields(bar);
  bar.field("handleRect", &Scrollbar::handleRect)
      .field("direction", &Scrollbar::direction)
      .field("value", &Scrollbar::value_)
      .field("size", &Scrollbar::size_)
      .field("numberOfSteps", &Scrollbar::numberOfSteps)
      .field("onValueChanged", &Scrollbar::onValueChanged)
      .op("value", &Scrollbar::setValue)
      .op("value", &Scrollbar::value)
      .op("size", &Scrollbar::setSize)
      .op("SetValueWithoutNotify", &Scrollbar::setValueWithoutNotify);

  TypeBuilder<ScrollRect>::component("ScrollRect")
      .field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("movementType", &ScrollRect::movementType)
      .field("elasticity", &ScrollRect::elasticity)
      .field("inertia", &ScrollRect::inertia)
      .field("decelerationRate", &ScrollRect::decelerationRate)
      .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
      .field("verticalScrollbar", &ScrollRect::verticalScrollbar)
      .field("onValueChanged", &ScrollRect::onValueChanged)
      .computed("normalizedPosition", [](ScrollRect& s) { return s.normalizedPosition(); })
      .op("normalizedPosition", &ScrollRect::setNormalizedPosition)
      .op("horizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition)
      .op("verticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition)
      .op("StopMovement", &ScrollRect::stopMovement);
}

}  // namespace iw

#pragma once
// The download progress bar with its message label, shared by both downloaders.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/gradient.h"

namespace engine {
class Image;
class Slider;
class Text;
}  // namespace engine

namespace game {

class dataBar : public engine::Component {
  public:
    /// The bar.
    engine::Handle<engine::Slider> slider;
    /// Colour of the fill by the bar's fraction.
    engine::Gradient gradient;
    /// The bar's fill.
    engine::Handle<engine::Image> fill;
    /// Number of items to download.
    float indirilecekToplamSayi = 0;
    /// Size text appended to the bar's message by SetTime.
    std::string indirilecekToplamBoyut;
    /// The bar's message.
    engine::Handle<engine::Text> uyariText;

    /// The start message; maximum and value both `time`; the fill at the gradient's end.
    void SetMaxTime(float time);
    /// Value `time`, fill by the fraction, message with this bar's own size text (`boyut` is
    /// not shown).
    void SetTime(float time, const std::string& boyut = {});
    /// Maximum and value both `value`.
    void SetMaxValue(float value);
    /// Value `value`.
    void SetDataValue(float value);

    const char* typeName() const override { return "dataBar"; }

    /// The message texts.
    static constexpr const char* kStartMessage =
        "Resimler ve sesler indiriliyor. Lütfen indirilene kadar bekleyiniz ve uygulamayı "
        "kapatmayınız. İndirme işlemi başlıyor.";
    static constexpr const char* kProgressMessage =
        "Resimler ve sesler indiriliyor. Lütfen indirilene kadar bekleyiniz ve uygulamayı "
        "kapatmayınız. ";

  private:
    void colourFill(float t);
};

}  // namespace game

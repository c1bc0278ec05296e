#pragma once
// The start-up controller of the start scene: shows the waiting panel, marks a first download
// when the offline copy is missing, probes the network, then runs the catalogue request or the
// offline load, or shows a warning.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/catalogue/firebase_controller.h"

namespace game {

class InternetConnection : public engine::Behaviour {
  public:
    /// The first-connection message.
    static constexpr const char* kFirstConnectionText =
        "ilk bağlantı için internete bağlanmanız gerekmektedir. Lütfen internet bağlantınızı "
        "kontrol edip tekrar deneyiniz.";
    /// Messages after a catalogue request that did not open the menu.
    static constexpr const char* kRequestFailedText =
        "İçerik sunucusuna ulaşılamadı. Lütfen daha sonra tekrar deneyiniz.";
    static constexpr const char* kRequestRefusedText =
        "İçerik sunucusu isteği kabul etmedi. Lütfen daha sonra tekrar deneyiniz.";
    static constexpr const char* kBadReplyText =
        "İçerik sunucusundan gelen bilgiler okunamadı. Lütfen daha sonra tekrar deneyiniz.";
    /// Added when the stored catalogue can be used instead.
    static constexpr const char* kOfflineChoiceText = "Kayıtlı içerikle devam edebilirsiniz.";

    /// The catalogue object of the start scene.
    engine::Handle<firebaseController> firebase;
    /// The waiting panel, shown while start-up runs.
    engine::Handle<engine::GameObject> indirmePanel;
    /// The warning panel, its message, and its buttons "retryGame", "offlineDevam" and
    /// "quidGame" (children found by name).
    engine::Handle<engine::GameObject> uyariPanel;
    engine::Handle<engine::Text> uyariText;
    /// Set when the first-connection message is to be shown on the next frame.
    bool checkNet = false;

    const char* typeName() const override { return "InternetConnection"; }
    void start() override;
    void update() override;

    /// Writes 0 under "ilkGiriskq4" when "/kq4offline.json" is missing, so the next request
    /// asks for a first download.
    void offlineJsonAra();
    /// The probe, then the online or offline path (a timed sequence started by start()).
    engine::Task internetConnectionCheck();
    /// Quits the program.
    void quidGame();
    /// Runs the whole start-up again (reopens the start scene).
    void retryGame();
    /// Goes on into the menu with the stored catalogue the fallback loaded or kept aside.
    void offlineDevam();

  private:
    void showWarning(const std::string& text, bool offerOffline);
};

}  // namespace game

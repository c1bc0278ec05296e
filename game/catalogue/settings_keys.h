#pragma once
// Every key the game reads or writes in the settings store, with its type in the comment.
namespace game::settingsKey {

/// int: 1 after a completed bulk download; 0 when the offline catalogue copy is missing.
inline constexpr const char* ilkGiriskq4 = "ilkGiriskq4";
/// text: local date-time of the last completed bulk download, in the general date-time form.
inline constexpr const char* jsonUpdateDate = "jsonUpdateDate";
/// int: 1 once the update-record file exists.
inline constexpr const char* kq4IlkGiris = "kq4IlkGiris";
/// int, default 1: the speech recognizer the content server chose.
inline constexpr const char* selectPlugin = "selectPlugin";
inline constexpr int selectPluginDefault = 1;
/// text, default the loopback stand-in: the cloud speech service's base address (an app
/// option, --speech-url, takes its place for a run).
inline constexpr const char* speechBaseUri = "speechBaseUri";
inline constexpr const char* speechBaseUriDefault = "http://127.0.0.1:8091/";
/// text: "sesAcik" (music on) or "sesKapat" (music off); empty until first set.
inline constexpr const char* kq4Ses = "kq4Ses";
/// text, default "menu": the scene the loading scene opens.
inline constexpr const char* SceneName = "SceneName";
inline constexpr const char* SceneNameDefault = "menu";
/// int: 1 once the tutorial of that activity kind has been completed.
inline constexpr const char* tutorialKart = "tutorialKart";
inline constexpr const char* tutorialEsbul = "tutorialEsbul";
inline constexpr const char* tutorialDrone = "tutorialDrone";
inline constexpr const char* heceCumleTutorial = "heceCumleTutorial";
inline constexpr const char* kargoTutorial = "kargoTutorial";
inline constexpr const char* marioPlatformTutorial = "marioPlatformTutorial";
inline constexpr const char* tutorialSlingShot = "tutorialSlingShot";
inline constexpr const char* tutorialSpacePlatform = "tutorialSpacePlatform";
inline constexpr const char* spaceWordTutorial = "spaceWordTutorial";
inline constexpr const char* sesKomuTutorial = "sesKomuTutorial";

}  // namespace game::settingsKey

#pragma once
// The catalogue object of the start scene: the catalogue's record types, the process-wide
// catalogue slot, the catalogue request to the content server with its offline fallback, and a
// second decoder that builds the same records from key-to-value dictionaries.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/json/date_time.h"
#include "engine/json/json_fields.h"
#include "game/catalogue/update_records_keeper.h"

namespace game {

class firebaseController : public engine::Behaviour {
  public:
    // ---- Catalogue records. Texts are null (nullopt) until a key fills them; lists are null
    // unless a record says they start empty. Member names are the JSON keys. Each record has a
    // constructor of its own: a nested struct with member initializers is otherwise not yet
    // default-constructible where the enclosing class uses it in std::optional (clang). ----

    /// A page picture of a question; carried, never read.
    struct PagesModel {
        PagesModel() {}
        std::optional<std::string> imageName;
        double imageSize = 0;
        std::optional<std::string> imageUrl;
        KELIME_JSON_FIELDS(PagesModel, imageName, imageSize, imageUrl)
    };

    /// An extra sound of a question; carried, never read.
    struct SoundsModel {
        SoundsModel() {}
        std::optional<std::string> soundName;
        double soundSize = 0;
        std::optional<std::string> soundUrl;
        KELIME_JSON_FIELDS(SoundsModel, soundName, soundSize, soundUrl)
    };

    /// The publisher of a project. Sizes in bytes.
    struct publisherModel {
        publisherModel() {}
        int flag = 0;
        std::optional<std::string> imageUrl;
        double imageFileSize = 0;
        bool isEdit = false;
        std::optional<std::string> mail;
        std::optional<std::string> name;
        std::optional<std::string> phone;
        std::optional<std::string> web;
        std::optional<std::string> key;
        engine::DateTime updateDate;
        KELIME_JSON_FIELDS(publisherModel, flag, imageUrl, imageFileSize, isEdit, mail, name, phone,
                           web, key, updateDate)
    };

    /// One question of an activity: its word or sentence, picture and sound. `pages` and
    /// `sounds` start empty; `imageName`/`soundName` are the cached file names (null or empty
    /// when there is none). Sizes in bytes.
    struct questionsModel {
        questionsModel() {}
        std::optional<std::string> key;
        std::optional<std::string> image;
        double imageFileSize = 0;
        std::optional<std::string> sound;
        double soundFileSize = 0;
        std::optional<std::string> text;
        std::optional<std::string> description;
        std::optional<std::string> imageName;
        std::optional<std::string> soundName;
        std::optional<std::string> videoName;
        double videoSize = 0;
        std::optional<std::string> videoUrl;
        engine::DateTime updateDate;
        std::vector<PagesModel> pages;
        std::vector<SoundsModel> sounds;
        KELIME_JSON_FIELDS(questionsModel, key, image, imageFileSize, sound, soundFileSize, text,
                           description, imageName, soundName, videoName, videoSize, videoUrl,
                           updateDate, pages, sounds)
    };

    /// One activity; identified within its unit by `name` and `key` together. `code` picks the
    /// activity kind and names its scene.
    struct csmModel {
        csmModel() {}
        std::optional<std::string> code;
        std::optional<std::string> description;
        int flag = 0;
        bool isEdit = false;
        std::optional<std::string> key;
        std::optional<std::string> name;
        std::optional<std::string> price;
        std::optional<std::string> skill;
        std::optional<std::vector<questionsModel>> questions;
        engine::DateTime updateDate;
        std::optional<std::string> imageUrl;
        double imageFileSize = 0;
        KELIME_JSON_FIELDS(csmModel, code, description, flag, isEdit, key, name, price, skill,
                           questions, updateDate, imageUrl, imageFileSize)
    };

    /// One unit; `name` identifies it everywhere (menu, selection state, update records).
    struct unitsModel {
        unitsModel() {}
        std::optional<std::vector<csmModel>> csms;
        std::optional<std::string> name;
        engine::DateTime updateDate;
        std::optional<std::string> description;
        std::optional<std::string> imageUrl;
        double imageFileSize = 0;
        KELIME_JSON_FIELDS(unitsModel, csms, name, updateDate, description, imageUrl, imageFileSize)
    };

    /// One project: the root of the catalogue. `units` stays null when the key is missing.
    struct projeModel {
        projeModel() {}
        std::optional<std::string> description;
        int flag = 0;
        bool isEdit = false;
        std::optional<std::string> key;
        std::optional<std::string> name;
        std::optional<std::string> projectLogoUrl;
        double imageFileSize = 0;
        std::optional<publisherModel> publisher;
        std::optional<std::vector<unitsModel>> units;
        engine::DateTime updateDate;
        KELIME_JSON_FIELDS(projeModel, description, flag, isEdit, key, name, projectLogoUrl,
                           imageFileSize, publisher, units, updateDate)
    };

    /// A media archive of the bulk download: its address or path and its size in bytes.
    struct FileModel {
        FileModel() {}
        FileModel(std::optional<std::string> url, std::int64_t size)
            : url(std::move(url)), size(size) {}
        std::optional<std::string> url;
        std::int64_t size = 0;
        KELIME_JSON_FIELDS(FileModel, url, size)
    };

    /// The payload of a successful catalogue request. `projeJson` is the catalogue as JSON
    /// text, kept verbatim; `downloadFiles` starts empty; `totalSize` in bytes.
    struct AppResponseClass {
        AppResponseClass() {}
        std::optional<std::string> projeJson;
        std::vector<FileModel> downloadFiles;
        std::int64_t totalSize = 0;
        int SpeechApiSelect = 0;
        KELIME_JSON_FIELDS(AppResponseClass, projeJson, downloadFiles, totalSize, SpeechApiSelect)
    };

    /// The envelope of every content-server reply. `ek` is kept as JSON text: an object payload
    /// as written, a payload sent as a JSON string as the string's content.
    struct CevapModel {
        CevapModel() {}
        bool sonuc = false;
        std::optional<std::string> mesaj;
        engine::json::JsonText ek;
        KELIME_JSON_FIELDS(CevapModel, sonuc, mesaj, ek)
    };

    /// A generic key-to-value dictionary for the dictionary decoder; values are any JSON value
    /// and are turned into text before use.
    using Dictionary = std::map<std::string, nlohmann::ordered_json, std::less<>>;

    /// Thrown by the dictionary decoder when a required key is missing or a value does not read.
    struct ParseError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // ---- Process-wide state (game thread). ----

    /// The catalogue in use; survives scene changes. Empty (no units) until a catalogue loads;
    /// nullopt while an offline load is replacing it and after that load failed.
    static std::optional<projeModel> proje;
    /// The last successful catalogue payload (the bulk download reads it); nullopt until then.
    static std::optional<AppResponseClass> response;
    /// The content server's base address without a trailing '/'; set from the game
    /// configuration when the start scene is built.
    static inline std::string baseUrl;
    /// Set by the bulk downloader: offers the last reply's archives in the start scene and returns
    /// true when it did, so the reply does not open the menu (the download flow goes on from
    /// there). Game thread. Empty: the menu opens.
    static inline std::function<bool()> offerBulkDownload;

    // ---- Decoding (any thread; never throw). ----

    /// Decodes catalogue JSON text (a `projeModel`). nullopt and `error` set when it does not
    /// decode.
    static std::optional<projeModel> decodeProje(std::string_view json,
                                                 std::string* error = nullptr);
    /// Decodes the reply envelope.
    static std::optional<CevapModel> decodeCevap(std::string_view json,
                                                 std::string* error = nullptr);
    /// Decodes the text of an envelope's `ek` as the catalogue payload.
    static std::optional<AppResponseClass> decodeResponse(std::string_view json,
                                                          std::string* error = nullptr);
    /// The same decodes, reading a text the caller owns without copying it; `json` ends as it
    /// began. The start-up path uses these for the payload and the catalogue.
    static std::optional<projeModel> decodeProjeInPlace(std::string& json,
                                                        std::string* error = nullptr);
    static std::optional<AppResponseClass> decodeResponseInPlace(std::string& json,
                                                                 std::string* error = nullptr);

    // ---- The catalogue request. ----

    /// The catalogue request address: `base` + "/api/values/getData?projectId=" ... with the
    /// date in the form "dd.MM.yyyy HH:mm:ss" (local time; the blank is left to the HTTP client)
    /// and the first-download marker as one digit. The project id is percent-encoded so that it
    /// can only ever be one query value.
    static std::string requestAddress(std::string_view base, std::string_view projectId,
                                      const engine::DateTime& lastUpdate, int firstDownload);
    /// The address of this start's request, from the settings "ilkGiriskq4" and
    /// "jsonUpdateDate": a first download (now - 500 days, marker 1) unless a bulk download has
    /// completed and its date reads back. Game thread.
    std::string buildRequestAddress() const;

    /// How the last getDataFromAPi() ended.
    enum class RequestOutcome {
        None,                 ///< not run yet
        MenuOpened,           ///< reply decoded and stored; the menu scene is loading
        BulkDownloadOffered,  ///< reply decoded and stored; its archives are offered for download
        Refused,              ///< `sonuc` was false; only the speech key was kept
        Failed,               ///< the HTTP request failed; the fallback ran
        BadReply,             ///< the reply or its catalogue did not decode, or storing it failed
    };

    /// Runs the catalogue request and handles its reply (game thread; await it from the start-up
    /// sequence). Success: speech key, catalogue slot, "selectPlugin", both catalogue files, update
    /// records, then the switch to "menu". Failure: the stored-copy fallback; the scene stays.
    engine::Task getDataFromAPi();
    /// Offline load of "/kq4offline.json" into the catalogue slot, then the update records.
    /// Returns false (logged) when the file cannot be read or decoded or the records fail; the
    /// slot is then nullopt. Game thread.
    bool notConnectionInternet();
    /// Copies "/kq4.json" unchanged to "/kq4offline.json" (written atomically). False (logged)
    /// when it cannot be read or written. Game thread.
    bool notConnectionInternetJsonSave();
    /// After a refused request or a reply that is no catalogue: decodes "/kq4offline.json" and
    /// keeps it aside (the catalogue slot is untouched) so the pupil may go on with it. False
    /// when there is no such file or it does not decode. Game thread.
    bool offerStoredCopy();
    /// Puts the copy kept by offerStoredCopy() into the catalogue slot and `projeList`. False
    /// when none is kept. Game thread.
    bool useStoredCopy();

    // ---- The dictionary decoder (throws ParseError). `updateDate` defaults to `now`. ----

    projeModel parseProje(const Dictionary& d) const;
    unitsModel parseUnit(const Dictionary& d) const;
    publisherModel parsePublisher(const Dictionary& d) const;
    csmModel parseCsm(const Dictionary& d) const;
    questionsModel parseQuestion(const Dictionary& d, const std::string& questionKey) const;

    // ---- Fields of the start scene's instance. ----

    /// The keeper of the media update records, asked after every catalogue load.
    engine::Handle<UpdateRecordsKeeper> lastUpdate;
    /// Every catalogue loaded by this object, in load order.
    std::vector<projeModel> projeList;
    /// Prefix of the stored catalogue files.
    std::string jsonId = "kq4";
    /// The project's record key on the content server.
    std::string projectId;
    /// When this object was created (local wall clock).
    engine::DateTime now = engine::DateTime::now();
    /// How the last request ended, and whether its fallback put the stored copy into `proje`.
    RequestOutcome lastOutcome = RequestOutcome::None;
    bool fallbackLoaded = false;

    /// dataDir + "/" + jsonId + ".json" and + "offline.json".
    std::string catalogueCopyPath() const;
    std::string offlineCopyPath() const;

    const char* typeName() const override { return "firebaseController"; }

    /// Asks `lastUpdate` to load or build the update records for the catalogue in the slot.
    /// False (logged) when there is no keeper or it failed. Game thread.
    bool updateRecords();

  private:
    void handleReply(const std::string& body);
    void fallback(size_t errorBodyBytes, long status, bool hadErrorBody);

    std::optional<projeModel> storedCopy_;
};

}  // namespace game

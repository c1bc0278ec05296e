// The content server's reply envelope, then its payload, as the start scene reads a reply.
#include <cstddef>
#include <cstdint>

#include "fuzz/scratch.h"
#include "game/catalogue/firebase_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using game::firebaseController;
    std::string error;
    auto envelope = firebaseController::decodeCevap(fuzz::text(data, size), &error);
    if (!envelope) {
        if (error.empty()) fuzz::finding("a reply that does not decode gave no reason");
        return 0;
    }
    if (auto payload = firebaseController::decodeResponse(envelope->ek.text, &error)) {
        if (payload->projeJson) (void)firebaseController::decodeProje(*payload->projeJson, &error);
    }
    return 0;
}

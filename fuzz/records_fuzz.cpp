// The update records file: what decodes must encode and decode again to the same records.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "fuzz/scratch.h"
#include "game/cache/update_records.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using game::csmsLastUpdateController;
    std::string error;
    auto records = csmsLastUpdateController::decode(fuzz::text(data, size), &error);
    if (!records) {
        if (error.empty()) fuzz::finding("records that do not decode gave no reason");
        return 0;
    }
    // The first encoding is the baseline, not the input: the input may spell the same records in
    // another way, so only texts made by encode can be compared.
    const std::string once = csmsLastUpdateController::encode(*records);
    auto again = csmsLastUpdateController::decode(once, &error);
    if (!again) fuzz::finding("encoded records do not decode");
    // finding does not return, so again holds a value here. Comparing the two texts covers
    // whatever encode writes without naming its fields.
    if (csmsLastUpdateController::encode(*again) != once)
        fuzz::finding("records change on a second round trip");
    return 0;
}

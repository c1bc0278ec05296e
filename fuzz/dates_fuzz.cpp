// Date texts in every form the program reads, under each culture: whatever reads must write
// back in each form and read again to the same instant.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "engine/json/date_time.h"
#include "fuzz/scratch.h"
#include "game/cache/culture.h"

using engine::DateTime;

namespace {

void roundTrip(const DateTime& d) {
    // Four-digit years only: the forms have no room for more.
    if (d < DateTime::fromUtc(1, 1, 2) || d > DateTime::fromUtc(9999, 12, 30)) return;
    const auto whole = d.wholeSeconds();
    auto general = DateTime::parseGeneralForm(d.toGeneralForm());
    if (!general || *general != whole) fuzz::finding("the general form does not read back");
    auto program = DateTime::parseProgramForm(d.toProgramForm());
    if (!program || *program != whole) fuzz::finding("the program's form does not read back");
    auto iso = DateTime::parseIso(d.toIso());
    if (!iso || *iso != d) fuzz::finding("the ISO form does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* cultures[] = {"tr-TR", "en-US", "invariant"};
    // Zones without daylight saving, where every local time names one instant.
    static const char* zones[] = {"UTC", "Europe/Istanbul"};
    game::setCulture(cultures[data[0] % 3]);
    ::setenv("TZ", zones[(data[0] / 3) % 2], 1);
    ::tzset();
    const auto text = fuzz::text(data + 1, size - 1);
    for (auto parsed : {DateTime::parseIso(text), DateTime::parseProgramForm(text),
                        DateTime::parseGeneralForm(text), DateTime::parse(text)})
        if (parsed) roundTrip(*parsed);
    return 0;
}

// libzip opened by SONAME when the first archive is read: a missing or incompatible library is
// said plainly instead of crashing.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/zip/zip_library.h"

using namespace engine;

namespace {

TEST(ZipLibrary, AMissingOrIncompatibleLibraryIsSaidAndNotUsed) {
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"libzip-kelime-missing.so.4", "cannot open libzip (libzip-kelime-missing.so.4: "},
        // A library without libzip's functions stands for an incompatible one.
        {"libm.so.6", "cannot use libzip (libm.so.6 lacks zip_open, zip_discard"},
    };
    for (const auto& c : cases) {
        log::startCapture();
        std::string why;
        EXPECT_FALSE(ZipLibrary::load({c.name}, &why)) << c.name;
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << why;
        EXPECT_TRUE(log::captured(std::string("zip: ") + c.reason)) << c.name;
        log::stopCapture();
    }
    EXPECT_NE(ZipLibrary::system(), nullptr) << ZipLibrary::systemError();
    EXPECT_EQ(ZipLibrary::systemError(), "");
}

}  // namespace

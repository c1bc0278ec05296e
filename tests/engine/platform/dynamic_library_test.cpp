// Libraries opened at run time by SONAME: the first name that loads, its functions, and a clear
// reason when a library or a function is missing.
#include <gtest/gtest.h>

#include "engine/platform/dynamic_library.h"

using namespace engine;

namespace {

TEST(DynamicLibrary, OpensTheFirstNameThatLoadsAndCallsItsFunctions) {
    DynamicLibrary lib{"libkelime-no-such-library.so.9", "libm.so.6"};
    ASSERT_TRUE(lib.loaded()) << lib.error();
    EXPECT_EQ(lib.name(), "libm.so.6");
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(lib.find(cosine, "cos"));
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(lib.error(), "");
    // A library opened without RTLD_GLOBAL still finds what its own dependencies define.
    EXPECT_NE(lib.symbol("malloc"), nullptr);
}

TEST(DynamicLibrary, AMissingLibraryOrFunctionIsSaidNotCrashed) {
    DynamicLibrary none{"libkelime-no-such-library.so.9", "libkelime-nor-this.so.1"};
    EXPECT_FALSE(none.loaded());
    EXPECT_EQ(none.name(), "libkelime-no-such-library.so.9 or libkelime-nor-this.so.1");
    EXPECT_NE(none.error().find("libkelime-no-such-library.so.9"), std::string::npos)
        << none.error();
    void (*fn)() = reinterpret_cast<void (*)()>(1);
    EXPECT_FALSE(none.find(fn, "cos"));
    EXPECT_EQ(fn, nullptr);
    EXPECT_EQ(none.symbol("cos"), nullptr);

    DynamicLibrary m{"libm.so.6"};
    EXPECT_FALSE(m.find(fn, "kelime_no_such_function"));
    EXPECT_FALSE(m.find(fn, "kelime_nor_this"));
    EXPECT_EQ(m.missing(),
              (std::vector<std::string>{"kelime_no_such_function", "kelime_nor_this"}));
    EXPECT_EQ(m.error(), "libm.so.6 lacks kelime_no_such_function, kelime_nor_this");

    DynamicLibrary nothing{std::vector<std::string>{}};
    EXPECT_FALSE(nothing.loaded());
    EXPECT_FALSE(nothing.error().empty());
}

}  // namespace

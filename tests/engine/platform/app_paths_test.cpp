#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/app_paths.h"

using namespace engine;

TEST(DriverCaches, GoIntoTheGivenDirectoryUnlessTheUserChoseOtherwise) {
    for (const char* v :
         {"MESA_SHADER_CACHE_DIR", "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DIR",
          "MESA_GLSL_CACHE_DISABLE", "__GL_SHADER_DISK_CACHE_PATH", "__GL_SHADER_DISK_CACHE"})
        ::unsetenv(v);
    AppPaths::confineDriverCaches("/cfg/shader-cache");
    EXPECT_STREQ(std::getenv("MESA_SHADER_CACHE_DIR"), "/cfg/shader-cache");
    EXPECT_STREQ(std::getenv("MESA_GLSL_CACHE_DIR"), "/cfg/shader-cache");
    EXPECT_STREQ(std::getenv("__GL_SHADER_DISK_CACHE_PATH"), "/cfg/shader-cache");

    ::unsetenv("MESA_SHADER_CACHE_DIR");
    ::unsetenv("MESA_GLSL_CACHE_DIR");
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    ::setenv("__GL_SHADER_DISK_CACHE_PATH", "/mine", 1);
    AppPaths::confineDriverCaches("/cfg/shader-cache");
    EXPECT_EQ(std::getenv("MESA_SHADER_CACHE_DIR"), nullptr);
    EXPECT_STREQ(std::getenv("__GL_SHADER_DISK_CACHE_PATH"), "/mine");
    ::unsetenv("MESA_SHADER_CACHE_DISABLE");
    ::unsetenv("__GL_SHADER_DISK_CACHE_PATH");
}

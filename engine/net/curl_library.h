#pragma once
// libcurl is opened at run time rather than by the dynamic linker at program start: it brings
// two dozen libraries of its own (TLS, Kerberos, LDAP, SSH, ...) that would cost milliseconds
// before `main`. The program asks for it early on a helper thread, so it is in by the time the
// first request is made.

namespace engine {

/// Any thread, any number of times: loads libcurl now if it is not loaded yet. True if it is
/// there (without it every request fails with a clear error).
bool loadCurlLibrary();

/// Starts loading libcurl on a helper thread and returns at once (joined at exit).
void preloadCurlLibrary();

}  // namespace engine

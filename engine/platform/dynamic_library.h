#pragma once
// A shared library opened when it is first needed instead of by the dynamic linker at program
// start: a library only one activity uses then costs nothing before the first frame.
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

class DynamicLibrary {
  public:
    /// Opens the first of `names` (SONAMEs, tried in order) that loads, with every symbol bound
    /// now and kept out of the program's global namespace. Check loaded(); error() says why not.
    /// The library stays loaded to the end of the program: its code may be left in static state.
    explicit DynamicLibrary(std::vector<std::string> names);
    DynamicLibrary(std::initializer_list<const char*> names);

    bool loaded() const { return handle_ != nullptr; }
    /// The name that loaded, else the names tried joined by " or ".
    const std::string& name() const { return name_; }
    /// Why the library did not load, or the functions find() did not find; empty when neither.
    std::string error() const;

    /// The address of `symbol`, or nullptr when it or the library is missing. Any thread.
    void* symbol(const char* symbol) const;
    /// Looks `symbol` up as a function of type `Fn` into `fn`; false, and noted for error(), when
    /// it is missing. One thread at a time (a table of functions is filled once).
    template <class Fn>
    bool find(Fn& fn, const char* symbol) {
        fn = reinterpret_cast<Fn>(this->symbol(symbol));
        if (!fn) missing_.emplace_back(symbol);
        return fn != nullptr;
    }
    /// "cannot open `what` (...)" when the library did not load, "cannot use `what` (...)" when
    /// it lacks a function find() looked for; empty when it can be used.
    std::string problem(const std::string& what) const;
    /// The functions find() looked up in vain.
    const std::vector<std::string>& missing() const { return missing_; }

  private:
    void* handle_ = nullptr;
    std::string name_;
    std::string openError_;
    std::vector<std::string> missing_;
};

}  // namespace engine

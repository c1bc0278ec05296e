/*
 * Fills tables of function pointers for PocketSphinx and flite from shared libraries opened at run
 * time. Each load opens two libraries, looks up the functions by name and lets usable() decide
 * whether the table may be handed out. The two system() functions run load with the system's
 * library names and keep the outcome for the rest of the program.
 */
#include "game/speech/speech_libraries.h"

#include "engine/core/log.h"
#include "engine/platform/dynamic_library.h"

namespace game {

namespace {

// Says once why `what` cannot be used; true when every library loaded and had every function.
bool usable(const char* what, std::initializer_list<const engine::DynamicLibrary*> libs) {
    // Stops at the first library with an error, so one failed load logs one line even when both
    // libraries are missing.
    for (const auto* lib : libs) {
        const std::string why = lib->error();
        if (!why.empty()) {
            engine::log::error(std::string("speech: the on-device ") + what +
                               " is not available: " + why);
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<SphinxLibrary> SphinxLibrary::load(const std::vector<std::string>& sphinxbase,
                                                 const std::vector<std::string>& pocketsphinx) {
    engine::DynamicLibrary base(sphinxbase);
    engine::DynamicLibrary ps(pocketsphinx);
    // Starts with null pointers. The lookups below are not checked one by one: a failure shows in
    // the library's error(), which usable() reads at the end, so a partly filled table never
    // leaves this function. A function added to the struct needs its own find line here, or its
    // pointer stays null with no error logged.
    SphinxLibrary f{};
    base.find(f.err_set_logfp, "err_set_logfp");
    base.find(f.cmd_ln_init, "cmd_ln_init");
    base.find(f.cmd_ln_free_r, "cmd_ln_free_r");
    base.find(f.cmd_ln_float_r, "cmd_ln_float_r");
    base.find(f.ckd_free, "ckd_free");
    base.find(f.jsgf_parse_string, "jsgf_parse_string");
    base.find(f.jsgf_get_public_rule, "jsgf_get_public_rule");
    base.find(f.jsgf_build_fsg, "jsgf_build_fsg");
    base.find(f.jsgf_grammar_free, "jsgf_grammar_free");
    base.find(f.fsg_model_free, "fsg_model_free");
    base.find(f.logmath_exp, "logmath_exp");
    ps.find(f.ps_args, "ps_args");
    ps.find(f.ps_init, "ps_init");
    ps.find(f.ps_free, "ps_free");
    ps.find(f.ps_lookup_word, "ps_lookup_word");
    ps.find(f.ps_get_logmath, "ps_get_logmath");
    ps.find(f.ps_set_fsg, "ps_set_fsg");
    ps.find(f.ps_set_search, "ps_set_search");
    ps.find(f.ps_start_utt, "ps_start_utt");
    ps.find(f.ps_process_raw, "ps_process_raw");
    ps.find(f.ps_end_utt, "ps_end_utt");
    ps.find(f.ps_get_hyp, "ps_get_hyp");
    ps.find(f.ps_get_prob, "ps_get_prob");
    if (!usable("recognizer", {&base, &ps})) return std::nullopt;
    return f;
}

const SphinxLibrary* SphinxLibrary::system() {
    // A function-local static is initialized once even when several threads arrive together; the
    // others wait for the load. A failure is kept too, so later calls return nullptr without
    // trying or logging again.
    static const std::optional<SphinxLibrary> lib =
        load({"libsphinxbase.so.3"}, {"libpocketsphinx.so.3"});
    return lib ? &*lib : nullptr;
}

std::optional<FliteLibrary> FliteLibrary::load(const std::vector<std::string>& flite,
                                               const std::vector<std::string>& voice) {
    engine::DynamicLibrary core(flite);
    engine::DynamicLibrary slt(voice);
    FliteLibrary f{};
    core.find(f.flite_init, "flite_init");
    core.find(f.flite_get_param_float, "flite_get_param_float");
    core.find(f.flite_feat_set_float, "flite_feat_set_float");
    core.find(f.flite_text_to_wave, "flite_text_to_wave");
    core.find(f.delete_wave, "delete_wave");
    slt.find(f.register_cmu_us_slt, "register_cmu_us_slt");
    slt.find(f.unregister_cmu_us_slt, "unregister_cmu_us_slt");
    // Without its voice the synthesizer counts as missing, even if flite itself loaded.
    if (!usable("synthesizer", {&core, &slt})) return std::nullopt;
    return f;
}

const FliteLibrary* FliteLibrary::system() {
    // Kept apart from the recognizer's table, so either one can be available without the other.
    static const std::optional<FliteLibrary> lib =
        load({"libflite.so.1"}, {"libflite_cmu_us_slt.so.1"});
    return lib ? &*lib : nullptr;
}

}  // namespace game

#pragma once
// The on-device recognizer's and synthesizer's libraries, opened on first use instead of at
// program start: only the voice answer activity needs them, and they are a third of the
// relocations the dynamic linker would otherwise do before the first frame. Each table holds
// the functions the program calls; a missing library or function leaves it unavailable, with a
// log line, and the speech plugin then behaves as with no on-device speech.
#include <flite/flite.h>
#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/jsgf.h>

#include <optional>
#include <string>
#include <vector>

namespace game {

/// PocketSphinx and sphinxbase, by the names of their functions.
struct SphinxLibrary {
    decltype(&::err_set_logfp) err_set_logfp;
    decltype(&::cmd_ln_init) cmd_ln_init;
    decltype(&::cmd_ln_free_r) cmd_ln_free_r;
    decltype(&::cmd_ln_float_r) cmd_ln_float_r;
    decltype(&::ckd_free) ckd_free;
    decltype(&::jsgf_parse_string) jsgf_parse_string;
    decltype(&::jsgf_get_public_rule) jsgf_get_public_rule;
    decltype(&::jsgf_build_fsg) jsgf_build_fsg;
    decltype(&::jsgf_grammar_free) jsgf_grammar_free;
    decltype(&::fsg_model_free) fsg_model_free;
    decltype(&::logmath_exp) logmath_exp;
    decltype(&::ps_args) ps_args;
    decltype(&::ps_init) ps_init;
    decltype(&::ps_free) ps_free;
    decltype(&::ps_lookup_word) ps_lookup_word;
    decltype(&::ps_get_logmath) ps_get_logmath;
    decltype(&::ps_set_fsg) ps_set_fsg;
    decltype(&::ps_set_search) ps_set_search;
    decltype(&::ps_start_utt) ps_start_utt;
    decltype(&::ps_process_raw) ps_process_raw;
    decltype(&::ps_end_utt) ps_end_utt;
    decltype(&::ps_get_hyp) ps_get_hyp;
    decltype(&::ps_get_prob) ps_get_prob;

    /// Opens sphinxbase (the first of `sphinxbase` that loads) and PocketSphinx and looks every
    /// function up; nullopt, with a log line saying what is missing, when any of it is.
    static std::optional<SphinxLibrary> load(const std::vector<std::string>& sphinxbase,
                                             const std::vector<std::string>& pocketsphinx);
    /// The system's libraries, loaded at the first call (any thread); nullptr: not available.
    static const SphinxLibrary* system();
};

/// flite and its English voice.
struct FliteLibrary {
    decltype(&::flite_init) flite_init;
    decltype(&::flite_get_param_float) flite_get_param_float;
    decltype(&::flite_feat_set_float) flite_feat_set_float;
    decltype(&::flite_text_to_wave) flite_text_to_wave;
    decltype(&::delete_wave) delete_wave;
    cst_voice* (*register_cmu_us_slt)(const char* voxdir);
    void (*unregister_cmu_us_slt)(cst_voice* voice);

    /// Same as SphinxLibrary::load for flite and the library of its voice.
    static std::optional<FliteLibrary> load(const std::vector<std::string>& flite,
                                            const std::vector<std::string>& voice);
    /// The system's libraries, loaded at the first call (any thread); nullptr: not available.
    static const FliteLibrary* system();
};

}  // namespace game

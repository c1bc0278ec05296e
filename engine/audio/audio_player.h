#pragma once
// Playback of clips on one source: a main clip (play, pause, stop, loop) and overlapping one-shots,
// with a role (effect, voice, music) that keeps voices from talking over each other.
// With the mixer the source owns one mixer channel (one-shots borrow more); with the null
// backend positions run on the engine clock (Time::realtime()), so "wait until it has stopped"
// takes the clip's length in engine time, headless or not. Game thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

/// What a player's sound is, for the rules that keep speech clear:
///  - Effect: plays at once, over anything (taps, pops, the confetti);
///  - Voice: speech (tutorial lines, instructions, a question's word). Voices share one channel:
///    a voice asked to play while another is speaking waits its turn, in the order asked, and
///    counts as playing while it waits, so "wait until it has finished" waits for it too;
///  - Music: plays at once, and ducks (sinks to duckLevel()) while a voice speaks.
enum class AudioRole { Effect, Voice, Music };

class AudioPlayer {
  public:
    AudioPlayer();
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    /// The main clip. Changing it stops the main clip if it was playing.
    void setClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }

    /// Plays the main clip from its start (restarting it if it was playing); also ends a pause.
    /// Does nothing without a clip.
    void play();
    /// Holds the position of the main clip and of every one-shot.
    void pause();
    /// Continues from the held position.
    void unPause();
    /// Stops the main clip and every one-shot.
    void stop();
    /// True while the main clip or a one-shot is sounding (false while paused). A looping main
    /// clip never stops by itself.
    bool isPlaying() const;
    /// True between pause() and unPause()/play()/stop().
    bool isPaused() const { return paused_; }
    /// Plays `clip` once over whatever is playing, at volume() * `volumeScale`; it does not
    /// replace the main clip.
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    /// Whether the main clip repeats. Applies at once to a clip that is sounding: switched off,
    /// the current pass plays to its end; switched on, it goes round again from its end.
    void setLoop(bool loop);
    bool loop() const { return loop_; }
    /// 0..1 (clamped); applies at once, to one-shots too.
    void setVolume(float volume);
    float volume() const { return volume_; }
    /// Silences the source without stopping it.
    void setMute(bool mute);
    bool mute() const { return mute_; }

    /// Seconds into the main clip (wrapped for a looping clip; 0 when stopped).
    double time() const;

    /// See AudioRole. Set before playing; changing it stops what plays.
    void setRole(AudioRole role);
    AudioRole role() const { return role_; }
    /// A voice waiting for another one to finish (isPlaying() is true meanwhile).
    bool isQueued() const { return queued_; }
    /// The volume the sound has now: volume() after muting, ducking and an application pause.
    float effectiveVolume() const;

    /// The last clip this player started (main clip or one-shot) and when, on the game clock
    /// (Time::time()) and the engine clock (Time::realtime()); null before the first.
    const std::shared_ptr<AudioClip>& lastClip() const { return lastClip_; }
    double lastPlayedAt() const { return lastPlayedAt_; }
    double lastPlayedRealtime() const { return lastPlayedRealtime_; }

    /// True while some voice is speaking (not merely waiting).
    static bool voiceSpeaking();
    /// Voices waiting for the channel.
    static size_t voicesQueued();
    /// What music sinks to under a voice, as a fraction of its volume (0..1, default 0.35).
    static void setDuckLevel(float level);
    static float duckLevel();
    /// The application lost (true) or regained (false) the foreground: every sounding player
    /// is held where it is and new sounds are silent until it comes back, when the held ones
    /// continue.
    static void setApplicationPaused(bool paused);
    static bool applicationPaused();

    /// Once per frame (AudioSource calls it): hands the voice channel to the next waiting voice
    /// when the speaking one has finished, eases music ducking, and, with the mixer, carries a
    /// clip whose looping was switched on mid-pass over into its looping play.
    void update();

  private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        bool loop = false;
        int channel = -1;
        uint32_t generation = 0;
        float volumeScale = 1;
        double heldSec = 0;    // position when last paused or started
        double resumedAt = 0;  // engine-clock time playback last (re)started
        bool active = false;
    };
    double position(const Voice& v) const;
    bool sounding(const Voice& v) const;
    bool start(Voice& v, int channel);
    void applyVolume(const Voice& v) const;
    void halt(Voice& v, bool releaseChannel);
    void reapOneShots();
    int mainChannel();

    friend class VoiceChannel;
    void startMain();
    void leaveVoiceChannel();

    std::shared_ptr<AudioClip> clip_;
    AudioRole role_ = AudioRole::Effect;
    bool queued_ = false;
    bool heldByApplication_ = false;
    float duck_ = 1;  // music: the ducking factor now, eased towards its target each update
    std::shared_ptr<AudioClip> lastClip_;
    double lastPlayedAt_ = 0, lastPlayedRealtime_ = 0;
    bool loop_ = false;
    float volume_ = 1;
    bool mute_ = false;
    bool paused_ = false;
    Voice main_;
    int channel_ = -1;  // this source's own mixer channel, taken at the first play
    uint32_t channelGeneration_ = 0;
    std::vector<Voice> oneShots_;
    // With the mixer, the rest of a pass after loop() changed mid-play: a chunk into the clip.
    Mix_Chunk rest_{};
    bool loopAfterRest_ = false;
};

}  // namespace engine

/*
 * Plays clips on SDL_mixer channels, or by the engine clock alone when a sound has no channel. A
 * play request meets the role rules first: a voice may have to join a shared queue, while other
 * roles start at once. Starting stamps a Voice record with its channel, mixer generation and clock
 * time, and later questions about position or whether it still sounds are answered from that
 * record. The queue, the player list, the duck level and the application pause are shared between
 * players. update() has to keep running, since ducking and the return to a loop advance there.
 */
#include "engine/audio/audio_player.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// A channel number belongs to the mixer generation it was taken in. Under another generation the
// same number may carry a different sound, so it must not be halted, paused or given a volume.
bool mixerLive(uint32_t generation) {
    return AudioBackend::kind() == AudioBackendKind::Mixer &&
           generation == AudioBackend::generation();
}

// Left alive to the end of the process, so a player destroyed late can still leave them.
std::vector<AudioPlayer*>& allPlayers() {
    static auto* players = new std::vector<AudioPlayer*>;
    return *players;
}

float gDuckLevel = 0.35f;
bool gApplicationPaused = false;
}  // namespace

// The one channel voices speak on: who speaks now and who waits, in the order they asked.
class VoiceChannel {
  public:
    static inline AudioPlayer* speaking = nullptr;
    // Never freed, for the same reason as allPlayers(): a player destroyed during exit still
    // erases itself from it.
    static inline std::deque<AudioPlayer*>& waiting = *new std::deque<AudioPlayer*>;

    // A paused speaker still counts as busy, so pausing one line does not let another start over
    // it. A player does not block itself.
    static bool busy(const AudioPlayer* asking) {
        return speaking && speaking != asking &&
               (speaking->paused_ || speaking->sounding(speaking->main_));
    }
    // Harmless for a player that neither speaks nor waits. It does not start the next voice;
    // leaveVoiceChannel() does that through pump().
    static void leave(AudioPlayer* p) {
        if (speaking == p) speaking = nullptr;
        std::erase(waiting, p);
        p->queued_ = false;
    }
    // Hands the channel on once the speaker has finished (a paused speaker keeps it).
    static void pump() {
        if (speaking && !speaking->paused_ && !speaking->sounding(speaking->main_))
            speaking = nullptr;
        // Setting speaking ends the loop after one voice. If that voice fails to start and is not
        // paused, it is not sounding, so the next pump() clears it and moves on.
        while (!speaking && !waiting.empty()) {
            AudioPlayer* next = waiting.front();
            waiting.pop_front();
            next->queued_ = false;
            speaking = next;
            next->startMain();
        }
    }
};

AudioPlayer::AudioPlayer() {
    allPlayers().push_back(this);
}

AudioPlayer::~AudioPlayer() {
    stop();
    std::erase(allPlayers(), this);
    AudioBackend::releaseChannel(channel_, channelGeneration_);
}

void AudioPlayer::leaveVoiceChannel() {
    // Read before leave() clears speaking. A waiter that leaves frees nothing, so there is no
    // channel to hand on.
    const bool wasSpeaking = VoiceChannel::speaking == this;
    VoiceChannel::leave(this);
    if (wasSpeaking) VoiceChannel::pump();
}

// Shared by play() and pump(): a voice that waited takes the loop setting as it is when its turn
// comes, not as it was when asked.
void AudioPlayer::startMain() {
    main_.clip = clip_;
    main_.loop = loop_;
    lastClip_ = clip_;
    lastPlayedAt_ = Time::time();
    lastPlayedRealtime_ = Time::realtime();
    start(main_, mainChannel());
}

void AudioPlayer::setRole(AudioRole role) {
    if (role == role_) return;
    // Must run while role_ still has its old value, because stop() gives up the voice channel only
    // for a Voice.
    stop();
    role_ = role;
    duck_ = 1;
}

float AudioPlayer::effectiveVolume() const {
    if (mute_ || gApplicationPaused) return 0;
    return std::clamp(volume_ * (role_ == AudioRole::Music ? duck_ : 1.0f), 0.0f, 1.0f);
}

// Unlike busy(), this treats a paused speaker as silent, so music rises again while a line is
// paused.
bool AudioPlayer::voiceSpeaking() {
    AudioPlayer* p = VoiceChannel::speaking;
    return p && !p->paused_ && p->sounding(p->main_);
}

size_t AudioPlayer::voicesQueued() {
    return VoiceChannel::waiting.size();
}

void AudioPlayer::setDuckLevel(float level) {
    gDuckLevel = std::clamp(level, 0.0f, 1.0f);
}

float AudioPlayer::duckLevel() {
    return gDuckLevel;
}

bool AudioPlayer::applicationPaused() {
    return gApplicationPaused;
}

void AudioPlayer::setApplicationPaused(bool paused) {
    if (paused == gApplicationPaused) return;
    gApplicationPaused = paused;
    for (AudioPlayer* p : allPlayers()) {
        // A player its owner had already paused gets no mark, so regaining the foreground leaves
        // it paused. A queued voice counts as playing and is held too.
        if (paused && !p->paused_ && p->isPlaying()) {
            p->pause();
            p->heldByApplication_ = true;
        } else if (!paused && p->heldByApplication_) {
            p->heldByApplication_ = false;
            p->unPause();
        }
        p->applyVolume(p->main_);
        for (auto& v : p->oneShots_) p->applyVolume(v);
    }
}

int AudioPlayer::mainChannel() {
    if (AudioBackend::kind() != AudioBackendKind::Mixer) return -1;
    if (channel_ < 0 || channelGeneration_ != AudioBackend::generation()) {
        channel_ = AudioBackend::acquireChannel();
        channelGeneration_ = AudioBackend::generation();
    }
    return channel_;
}

// Time played up to the last hold plus time since resuming: 2 s played, a 5 s pause and 1 s more
// give 2 + 1 = 3. The result is not wrapped, so a loop runs past the clip's length.
double AudioPlayer::position(const Voice& v) const {
    if (!v.active) return 0;
    return v.heldSec + (paused_ ? 0.0 : Time::realtime() - v.resumedAt);
}

bool AudioPlayer::sounding(const Voice& v) const {
    if (!v.active) return false;
    // The channel is idle between the end of rest_ and the next update(); loopAfterRest_ keeps the
    // main clip counted as sounding across that gap.
    if (v.channel >= 0 && mixerLive(v.generation))
        return Mix_Playing(v.channel) != 0 || (&v == &main_ && loopAfterRest_);
    if (v.channel >= 0) return false;  // the mixer it played on was closed
    return v.loop || position(v) < v.clip->length();
}

void AudioPlayer::applyVolume(const Voice& v) const {
    if (v.channel < 0 || !mixerLive(v.generation)) return;
    const float level = std::clamp(effectiveVolume() * v.volumeScale, 0.0f, 1.0f);
    // Music at volume 0.8 ducked to 0.35 has level 0.28, and 0.28 * 128 = 35.84 rounds to mixer
    // volume 36.
    Mix_Volume(v.channel, int(std::lround(level * MIX_MAX_VOLUME)));
}

bool AudioPlayer::start(Voice& v, int channel) {
    v.channel = channel;
    v.generation = AudioBackend::generation();
    v.heldSec = 0;
    v.resumedAt = Time::realtime();
    v.active = true;
    // No channel still counts as success: sounding() then compares the clock with the clip's
    // length.
    if (channel < 0) return true;
    applyVolume(v);
    if (Mix_PlayChannel(channel, v.clip->chunk(), v.loop ? -1 : 0) < 0) {
        log::warning("audio: cannot play " + v.clip->name() + ": " + Mix_GetError());
        v.active = false;
        return false;
    }
    // A sound started on a paused player is held at its beginning until unPause().
    if (paused_) Mix_Pause(channel);
    return true;
}

void AudioPlayer::halt(Voice& v, bool releaseChannel) {
    if (&v == &main_) loopAfterRest_ = false;
    if (v.channel >= 0 && mixerLive(v.generation)) {
        if (releaseChannel)
            AudioBackend::releaseChannel(v.channel, v.generation);
        else
            Mix_HaltChannel(v.channel);
    }
    // Reset last: v holds the clip whose samples the mixer reads, so the channel has to be dealt
    // with before that reference goes.
    v = Voice{};
}

void AudioPlayer::reapOneShots() {
    for (auto& v : oneShots_)
        if (!sounding(v)) halt(v, true);
    std::erase_if(oneShots_, [](const Voice& v) { return !v.active; });
}

void AudioPlayer::setClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    halt(main_, false);
    if (role_ == AudioRole::Voice) leaveVoiceChannel();
    clip_ = std::move(clip);
}

void AudioPlayer::play() {
    unPause();  // held one-shots continue; the main clip restarts below
    halt(main_, false);
    if (role_ == AudioRole::Voice) {
        if (!clip_) {
            leaveVoiceChannel();
            return;
        }
        // The main clip was just halted, so a speaker that replays itself loses its turn here: the
        // first waiter starts, and this player joins the back of the queue.
        VoiceChannel::pump();
        if (queued_) return;  // asked again while waiting: it keeps its place
        if (VoiceChannel::busy(this)) {
            queued_ = true;
            VoiceChannel::waiting.push_back(this);
            return;
        }
        VoiceChannel::speaking = this;
    }
    if (!clip_) return;
    startMain();
}

void AudioPlayer::pause() {
    if (paused_) return;
    auto hold = [this](Voice& v) {
        // Needs paused_ still false, since position() leaves out the running time once it is true.
        // That is why paused_ is set last.
        v.heldSec = position(v);
        if (v.channel >= 0 && mixerLive(v.generation)) Mix_Pause(v.channel);
    };
    hold(main_);
    for (auto& v : oneShots_) hold(v);
    paused_ = true;
}

void AudioPlayer::unPause() {
    if (!paused_) return;
    paused_ = false;
    const double now = Time::realtime();
    main_.resumedAt = now;
    if (main_.channel >= 0 && mixerLive(main_.generation)) Mix_Resume(main_.channel);
    for (auto& v : oneShots_) {
        v.resumedAt = now;
        if (v.channel >= 0 && mixerLive(v.generation)) Mix_Resume(v.channel);
    }
}

void AudioPlayer::stop() {
    if (role_ == AudioRole::Voice) leaveVoiceChannel();
    halt(main_, false);
    for (auto& v : oneShots_) halt(v, true);
    oneShots_.clear();
    paused_ = false;
}

bool AudioPlayer::isPlaying() const {
    if (paused_) return false;
    if (queued_) return true;
    if (sounding(main_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&](const Voice& v) { return sounding(v); });
}

void AudioPlayer::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) return;
    // Gives back the channels of finished one-shots before another is borrowed.
    reapOneShots();
    lastClip_ = clip;
    lastPlayedAt_ = Time::time();
    lastPlayedRealtime_ = Time::realtime();
    Voice v;
    v.clip = std::move(clip);
    v.volumeScale = volumeScale;
    if (start(v, AudioBackend::acquireChannel())) {
        oneShots_.push_back(std::move(v));
    } else {
        AudioBackend::releaseChannel(v.channel, v.generation);
    }
}

void AudioPlayer::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    applyVolume(main_);
    for (auto& v : oneShots_) applyVolume(v);
}

void AudioPlayer::setMute(bool mute) {
    mute_ = mute;
    applyVolume(main_);
    for (auto& v : oneShots_) applyVolume(v);
}

void AudioPlayer::setLoop(bool loop) {
    loop_ = loop;
    if (!sounding(main_) || main_.loop == loop) return;
    const double len = main_.clip->length();
    // For a 3 s clip at position 7.5 this gives 1.5 s, which is frame 66150. At 4 bytes a frame
    // the rest starts 264600 bytes in and is 264600 bytes long.
    const double at = len > 0 ? std::fmod(position(main_), len) : 0;
    main_.loop = loop;
    main_.heldSec = at;
    main_.resumedAt = Time::realtime();
    if (main_.channel < 0 || !mixerLive(main_.generation)) return;
    // SDL_mixer cannot change the loop count of a playing channel: play the rest of this pass
    // from a chunk that starts at the current position instead.
    const size_t frame = size_t(
        std::min<double>(std::floor(at * main_.clip->frequency()), double(main_.clip->frames())));
    rest_.allocated = 0;
    rest_.abuf = main_.clip->chunk()->abuf + frame * 4;
    rest_.alen = Uint32((main_.clip->frames() - frame) * 4);
    rest_.volume = MIX_MAX_VOLUME;
    loopAfterRest_ = loop;
    Mix_PlayChannel(main_.channel, &rest_, 0);
    if (paused_) Mix_Pause(main_.channel);
}

void AudioPlayer::update() {
    VoiceChannel::pump();
    if (role_ == AudioRole::Music) {
        // Eased over about a sixth of a second at 60 frames a second, so the music never jumps.
        const float target = voiceSpeaking() ? gDuckLevel : 1.0f;
        // Steps of 0.1 that stop exactly on the target: from 1 down to 0.35 takes seven updates,
        // the last one covering just 0.05.
        if (duck_ != target) {
            duck_ =
                duck_ < target ? std::min(target, duck_ + 0.1f) : std::max(target, duck_ - 0.1f);
            applyVolume(main_);
            for (auto& v : oneShots_) applyVolume(v);
        }
    }
    if (!loopAfterRest_) return;
    if (!main_.active || !main_.loop || main_.channel < 0 || !mixerLive(main_.generation)) {
        loopAfterRest_ = false;
        return;
    }
    if (Mix_Playing(main_.channel)) return;
    loopAfterRest_ = false;
    // The rest of the interrupted pass has ended, so the whole clip now loops from its start.
    Mix_PlayChannel(main_.channel, main_.clip->chunk(), -1);
}

double AudioPlayer::time() const {
    if (!sounding(main_) && !paused_) return 0;
    const double len = main_.clip ? main_.clip->length() : 0;
    const double pos = position(main_);
    if (len <= 0) return 0;
    return main_.loop ? std::fmod(pos, len) : std::min(pos, len);
}

}  // namespace engine

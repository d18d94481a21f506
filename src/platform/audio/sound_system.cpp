/*
 * Keeps the one sound system and its buffers, which the game's calls and the audio callback use
 * together. Each SoundBuffer joins a Voice in the mixer to sample bytes held by a shared pointer;
 * creation makes new bytes, duplication passes on the same ones, and both go through AddBuffer.
 * Open starts the stream, whose callback RenderThunk runs the mixer. Once a voice is attached,
 * changes to it are made under StreamLock. End closes the stream before it deletes the buffers and
 * the system itself.
 */
#include "platform/audio/sound_system.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/device/device.h"
#include "platform/window.h"

namespace audio {
namespace {

class SoundSystem;
// The running system, or null. It holds no reference: CreateSoundSystem sets it once the stream is
// open and End clears it.
SoundSystem* g_current = nullptr;

// The bytes of a buffer, shared with its duplicates.
struct SoundData {
  // Each voice keeps a raw pointer into this array, so it must not be replaced while a buffer uses
  // it.
  std::unique_ptr<uint8_t[]> bytes;
  DWORD size = 0;
  WAVEFORMATEX format{};
};

// Only a request: the mixer runs at the rate the device reports back in Open.
constexpr int kWantedRate = 44100;

// Holds the device's audio lock for a scope.
class StreamLock {
 public:
  explicit StreamLock(Device* device) : device_(device) { device_->LockAudio(); }
  ~StreamLock() { device_->UnlockAudio(); }
  // A copy would unlock the device a second time.
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  Device* device_;
};

// The byte that FetchFrame turns into 0: unsigned 8-bit samples rest at 0x80, signed 16-bit ones
// at 0.
uint8_t SilenceByte(const WAVEFORMATEX& format) {
  return format.wBitsPerSample == 8 ? 0x80 : 0;
}

// The callback sees only voice_. The count, the volume and the lost flag are used without the
// audio lock, so calls on a buffer must not run on several threads at once.
class SoundBuffer final : public IDirectSoundBuffer {
 public:
  SoundBuffer(SoundSystem* system, std::shared_ptr<SoundData> data, DWORD flags);

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;
  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override;
  HRESULT Stop() override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
               DWORD flags) override;
  HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) override;
  HRESULT Restore() override;

  void MarkLost();
  void MarkMusic();
  SoundSystem* System() const { return system_; }
  const std::shared_ptr<SoundData>& Data() const { return data_; }
  DWORD Flags() const { return flags_; }
  LONG Volume() const { return volume_; }
  // Takes no lock, so it may be used only before the voice is attached. It also skips the
  // CTRLVOLUME check, which lets a duplicate take over the original's volume whatever its flags.
  void InitVolume(LONG volume) {
    volume_ = volume;
    voice_.gain = GainForVolume(volume);
  }
  bool Lost() const { return lost_; }
  Voice* GetVoice() { return &voice_; }

  // Only the sound system ends a buffer.
  ~SoundBuffer() override = default;

 private:
  Device* Stream() const;
  DWORD BlockAlign() const { return data_->format.nBlockAlign; }

  // Not owned; the system outlives its buffers because End deletes them first.
  SoundSystem* system_;
  std::shared_ptr<SoundData> data_;
  DWORD flags_;
  ULONG refs_ = 1;
  LONG volume_ = 0;
  // Belongs to this buffer, not to the shared bytes: one duplicate can be lost while another
  // plays.
  bool lost_ = false;
  Voice voice_;  // shared with the render calls: touched only under the audio lock
};

// Owns the buffers still in its list and deletes them at the end whatever their reference counts.
// It deletes itself in End, so it must be made with new.
class SoundSystem final : public IDirectSound {
 public:
  explicit SoundSystem(Device* device) : device_(device), mixer_(1) {}

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;
  void End();
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                            void* outer) override;
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                               IDirectSoundBuffer** duplicate) override;

  // Runs before any buffer can exist, so Attach computes every step from the real rate. A render
  // call that comes before the rate is set finds no voices and writes silence.
  bool Open() {
    int rate = 0;
    if (!device_->OpenAudio(kWantedRate, &SoundSystem::RenderThunk, this, &rate)) return false;
    // The stream did open, so it has to be closed again before this counts as a failure.
    if (rate <= 0) {
      device_->CloseAudio();
      return false;
    }
    StreamLock lock(device_);
    mixer_.SetOutputRate(rate);
    return true;
  }

  Device* Stream() const { return device_; }
  void LoseAll() {
    for (SoundBuffer* b : buffers_) b->MarkLost();
  }
  // Ends one buffer: out of the mixer, out of the list.
  void Forget(SoundBuffer* buffer) {
    {
      // Once the voice is detached under the lock, no later render can reach it and the caller may
      // delete the buffer. The list below needs no lock, as the callback does not read it.
      StreamLock lock(device_);
      mixer_.Detach(buffer->GetVoice());
    }
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
  }

  ~SoundSystem() override = default;

 private:
  // Takes no StreamLock itself, so the device must hold its audio lock while it calls this.
  static void RenderThunk(void* user, int16_t* stereoFrames, int frameCount) {
    auto* self = static_cast<SoundSystem*>(user);
    self->mixer_.Render(stereoFrames, frameCount, PlatformAppActive());
  }

  SoundBuffer* AddBuffer(std::shared_ptr<SoundData> data, DWORD flags, LONG volume);

  Device* device_;
  Mixer mixer_;
  ULONG refs_ = 1;
  DWORD level_ = 0;
  std::vector<SoundBuffer*> buffers_;  // every live buffer and duplicate; game thread only
};

// ----- SoundBuffer ---------------------------------------------------------------------------

SoundBuffer::SoundBuffer(SoundSystem* system, std::shared_ptr<SoundData> data, DWORD flags)
    : system_(system), data_(std::move(data)), flags_(flags) {
  // The argument was moved into data_ above, so it must not be read here.
  const WAVEFORMATEX& f = data_->format;
  voice_.data = data_->bytes.get();
  // A partial frame at the end is never played: 10 bytes of 16-bit stereo make 2 frames and leave
  // 2 bytes over.
  voice_.frames = data_->size / f.nBlockAlign;
  voice_.channels = f.nChannels;
  voice_.bits = f.wBitsPerSample;
  voice_.rate = f.nSamplesPerSec;
  voice_.globalFocus = (flags & DSBCAPS_GLOBALFOCUS) != 0;
}

Device* SoundBuffer::Stream() const {
  return system_->Stream();
}

ULONG SoundBuffer::Release() {
  if (refs_ > 1) return --refs_;
  // Leaves the mixer before the memory goes. The sample bytes are freed only if no duplicate still
  // shares them.
  system_->Forget(this);
  delete this;
  return 0;
}

HRESULT SoundBuffer::Play(DWORD, DWORD, DWORD flags) {
  if (lost_) return DSERR_BUFFERLOST;
  StreamLock lock(Stream());
  // The position is not touched, so a stopped sound resumes where it was, while a finished
  // one-shot starts over because the mixer put it back at 0.
  voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
  voice_.playing = true;
  return DS_OK;
}

HRESULT SoundBuffer::Stop() {
  StreamLock lock(Stream());
  voice_.playing = false;
  return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  bool playing, looping;
  {
    // Both flags are read under one lock, so they describe the same moment.
    StreamLock lock(Stream());
    playing = voice_.playing;
    looping = voice_.looping;
  }
  DWORD s = 0;
  // Looping is reported only while playing, because Stop leaves the voice's looping flag set.
  if (playing) s |= DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0);
  if (lost_) s |= DSBSTATUS_BUFFERLOST;
  *status = s;
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position) {
  if (lost_) return DSERR_BUFFERLOST;
  // With 4-byte frames, position 1003 falls in frame 250, which starts at byte 1000.
  const DWORD frame = position / BlockAlign();
  // A position equal to the size fails too. The frame count is fixed at construction, so it can be
  // read without the lock.
  if (frame >= voice_.frames) return DSERR_INVALIDPARAM;
  StreamLock lock(Stream());
  voice_.pos = static_cast<uint64_t>(frame) << 32;
  return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  uint32_t frame;
  bool playing;
  {
    StreamLock lock(Stream());
    frame = voice_.Frame();
    playing = voice_.playing;
  }
  if (playCursor) *playCursor = frame * BlockAlign();
  // At 22050 Hz the lead is 220 frames, so a playing buffer of 1000 frames at frame 900 has its
  // write cursor at frame 120. When stopped, both cursors are equal.
  if (writeCursor) {
    // The mixer may already hold the next few milliseconds; ten milliseconds ahead is safe.
    uint32_t ahead = playing ? std::max<uint32_t>(1, voice_.rate / 100) : 0;
    *writeCursor = ((frame + ahead) % voice_.frames) * BlockAlign();
  }
  return DS_OK;
}

// Returns the volume as it was set; the rounded gain could not give it back exactly.
HRESULT SoundBuffer::GetVolume(LONG* volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (!volume) return DSERR_INVALIDPARAM;
  *volume = volume_;
  return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  volume_ = volume;
  // Worked out before the lock is taken, so the callback does not wait for the power function.
  const int32_t gain = GainForVolume(volume);
  StreamLock lock(Stream());
  voice_.gain = gain;
  return DS_OK;
}

// Gives pointers straight into the shared bytes. The audio lock is held only within this call, not
// until Unlock, so the mixer can go on reading while the caller writes.
HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2,
                          DWORD* bytes2, DWORD flags) {
  // Cleared before any check, so a failed call leaves null pointers and zero sizes.
  if (ptr1) *ptr1 = nullptr;
  if (bytes1) *bytes1 = 0;
  if (ptr2) *ptr2 = nullptr;
  if (bytes2) *bytes2 = 0;
  if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
  const DWORD size = data_->size;
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = size;
  } else if (flags & DSBLOCK_FROMWRITECURSOR) {
    // GetCurrentPosition takes the audio lock itself, so it is called before this function does.
    GetCurrentPosition(nullptr, &offset);
  }
  // The test on offset also keeps the subtraction below from wrapping.
  if (bytes == 0 || bytes > size || offset >= size) return DSERR_INVALIDPARAM;
  // With a size of 1000, an offset of 900 and 300 bytes, the first part is 100 bytes and the
  // second 200.
  const DWORD first = std::min(bytes, size - offset);
  const DWORD second = bytes - first;
  if (second > 0 && (!ptr2 || !bytes2)) return DSERR_INVALIDPARAM;
  // The lock orders this writer after the render calls that read these bytes last.
  StreamLock lock(Stream());
  *ptr1 = data_->bytes.get() + offset;
  *bytes1 = first;
  if (second > 0) {
    *ptr2 = data_->bytes.get();
    *bytes2 = second;
  }
  return DS_OK;
}

// Copies nothing, since the caller wrote into the real bytes; it checks that each range lies
// inside the buffer.
HRESULT SoundBuffer::Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) {
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data_->bytes.get());
  const uintptr_t end = begin + data_->size;
  auto inside = [&](void* p, DWORD n) {
    const uintptr_t b = reinterpret_cast<uintptr_t>(p);
    // Comparing the size with the room left avoids adding it to the address, which could wrap.
    return b >= begin && b <= end && n <= end - b;
  };
  if (!ptr1 || !inside(ptr1, bytes1)) return DSERR_INVALIDPARAM;
  if (ptr2 && !inside(ptr2, bytes2)) return DSERR_INVALIDPARAM;
  // The lock publishes what was written to the render calls.
  StreamLock lock(Stream());
  return DS_OK;
}

HRESULT SoundBuffer::Restore() {
  // Leaving early matters: the fill below would wipe the contents of a buffer that is not lost.
  if (!lost_) return DS_OK;
  {
    StreamLock lock(Stream());  // a duplicate sharing the bytes may be playing
    // Duplicates share these bytes and fall silent too, but only this buffer's lost flag is
    // cleared.
    std::memset(data_->bytes.get(), SilenceByte(data_->format), data_->size);
  }
  lost_ = false;
  return DS_OK;
}

// Keeps the position and the bytes. Play and SetCurrentPosition then fail until Restore.
void SoundBuffer::MarkLost() {
  {
    StreamLock lock(Stream());
    voice_.playing = false;
  }
  lost_ = true;
}

// Marks this voice alone; a duplicate made from it starts on the effects' level.
void SoundBuffer::MarkMusic() {
  StreamLock lock(Stream());
  voice_.music = true;
}

// ----- SoundSystem ---------------------------------------------------------------------------

ULONG SoundSystem::Release() {
  if (refs_ > 1) return --refs_;
  // This object is gone after End, so no member may be used from here on.
  End();
  return 0;
}

void SoundSystem::End() {
  // The stream first, so no render call can run while the buffers go.
  device_->CloseAudio();
  // Deleted directly, because Release would go through Forget and change the list during this
  // loop.
  for (SoundBuffer* b : buffers_) delete b;
  buffers_.clear();
  if (g_current == this) g_current = nullptr;
  delete this;
}

HRESULT SoundSystem::SetCooperativeLevel(HWND, DWORD level) {
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  level_ = level;
  return DS_OK;
}

// Only formats the mixer can play exactly; a damaged WAV header stops here.
HRESULT CheckFormat(const WAVEFORMATEX* f) {
  if (!f) return DSERR_INVALIDPARAM;
  if (f->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  if (f->nChannels != 1 && f->nChannels != 2) return DSERR_BADFORMAT;
  if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return DSERR_BADFORMAT;
  if (f->nSamplesPerSec < 4000 || f->nSamplesPerSec > 96000) return DSERR_BADFORMAT;
  // 16-bit stereo must say 4. With the checks above, this also guarantees a block size above zero,
  // by which the buffers divide.
  if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return DSERR_BADFORMAT;
  return DS_OK;
}

// The buffer joins the list first and the mixer last, so one that fails to enter the list can be
// deleted without the callback ever having seen it. The new buffer's single reference belongs to
// the caller.
SoundBuffer* SoundSystem::AddBuffer(std::shared_ptr<SoundData> data, DWORD flags, LONG volume) {
  auto* buffer = new (std::nothrow) SoundBuffer(this, std::move(data), flags);
  if (!buffer) return nullptr;
  buffer->InitVolume(volume);
  try {
    buffers_.push_back(buffer);
  } catch (const std::bad_alloc&) {
    delete buffer;
    return nullptr;
  }
  StreamLock lock(device_);
  mixer_.Attach(buffer->GetVoice());
  return buffer;
}

HRESULT SoundSystem::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                       void* outer) {
  if (!buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!desc) return DSERR_INVALIDPARAM;
  if (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != 20) return DSERR_INVALIDPARAM;
  if (desc->dwFlags & (DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D)) return DSERR_INVALIDPARAM;
  if (HRESULT hr = CheckFormat(desc->lpwfxFormat); hr != DS_OK) return hr;
  const WAVEFORMATEX* f = desc->lpwfxFormat;
  // At least one whole frame, so the frame count is never 0 where a cursor is wrapped by it.
  if (desc->dwBufferBytes < f->nBlockAlign || desc->dwBufferBytes > DSBSIZE_MAX) {
    return DSERR_INVALIDPARAM;
  }

  std::shared_ptr<SoundData> data;
  try {
    data = std::make_shared<SoundData>();
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  data->bytes.reset(new (std::nothrow) uint8_t[desc->dwBufferBytes]);
  if (!data->bytes) return DSERR_OUTOFMEMORY;
  data->size = desc->dwBufferBytes;
  // The fields up to wBitsPerSample; cbSize may lie outside a short "fmt " chunk.
  std::memcpy(&data->format, f, offsetof(WAVEFORMATEX, cbSize));
  data->format.cbSize = 0;
  std::memset(data->bytes.get(), SilenceByte(data->format), data->size);

  SoundBuffer* b = AddBuffer(std::move(data), desc->dwFlags, 0);
  if (!b) return DSERR_OUTOFMEMORY;
  *buffer = b;
  return DS_OK;
}

HRESULT SoundSystem::DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                          IDirectSoundBuffer** duplicate) {
  if (!duplicate) return DSERR_INVALIDPARAM;
  *duplicate = nullptr;
  // The cast gives null for a null pointer or another kind of buffer, and both are refused, as is
  // a buffer of another system.
  auto* source = dynamic_cast<SoundBuffer*>(original);
  if (!source || source->System() != this) return DSERR_INVALIDPARAM;
  if (source->Lost()) return DSERR_BUFFERLOST;
  // Only the shared pointer is copied, so the duplicate can outlive the original.
  SoundBuffer* b = AddBuffer(source->Data(), source->Flags(), source->Volume());
  if (!b) return DSERR_OUTOFMEMORY;
  *duplicate = b;
  return DS_OK;
}

}  // namespace

HRESULT CreateSoundSystem(Device* device, IDirectSound** sound) {
  if (!sound) return DSERR_INVALIDPARAM;
  *sound = nullptr;
  if (g_current) return DSERR_ALLOCATED;
  if (!device) return DSERR_NODRIVER;
  auto* system = new (std::nothrow) SoundSystem(device);
  if (!system) return DSERR_OUTOFMEMORY;
  if (!system->Open()) {
    // A plain delete rather than End: Open leaves no stream open when it fails, and g_current is
    // not set yet.
    delete system;
    return DSERR_NODRIVER;
  }
  g_current = system;
  *sound = system;
  return DS_OK;
}

// Ends the system even while references remain, so pointers to it or its buffers become invalid.
// Does nothing when none is running.
void EndSoundSystem() {
  if (g_current) g_current->End();
}

}  // namespace audio

namespace audio {

void LoseBuffer(IDirectSoundBuffer* buffer) {
  // A null pointer fails the cast and is ignored.
  if (auto* b = dynamic_cast<SoundBuffer*>(buffer)) b->MarkLost();
}

void LoseAllBuffers() {
  if (g_current) g_current->LoseAll();
}

}  // namespace audio

// Stands in this source file because SoundBuffer is in an unnamed namespace and cannot be named
// elsewhere.
void MarkMusicBuffer(IDirectSoundBuffer* buffer) {
  if (auto* b = dynamic_cast<audio::SoundBuffer*>(buffer)) b->MarkMusic();
}

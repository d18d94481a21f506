// An effect file through the sound system: loaded into its slot, played on its own buffer and
// on a duplicate, mixed, then restored and refilled from the file after a loss.
#include "fuzz_support.h"
#include "sound/effects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Sound();
  static std::string name;  // the slot holds the name
  name = fuzz::WriteScratch("effect.wav", data, size);
  if (SoundLoadFile(name.c_str(), 1) != 1) fuzz::Broken("an effect refused its slot");
  if (SoundSlots[1].Buffer != nullptr) {
    SoundPlay(1, 2);
    SoundPlay(1, 2);
    fuzz::Device().Advance(20);
    fuzz::Device().LoseSoundBuffers();
    SoundPlay(1, 1);
    fuzz::Device().Advance(20);
    SoundStopAll();
  }
  return 0;
}

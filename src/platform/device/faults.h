// Faults a test device makes the stand-in meet: a refused priority, a busy blitter, a failed
// restore, a failed read. Only the headless device has them; the real devices give none
// (Device::Faults is nullptr), so the shipped program carries no code that injects a fault.
#pragma once

class FaultSource {
 public:
  virtual bool PriorityRefused() = 0;
  // Each of these answers once for every fault that was set up.
  virtual bool TakeBlitterBusy() = 0;
  virtual bool TakeRestoreFailure() = 0;
  virtual bool TakeReadFailure(const char* fileName) = 0;

 protected:
  ~FaultSource() = default;
};

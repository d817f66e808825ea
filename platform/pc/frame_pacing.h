// How a host that shows the screen to a person (the window, the page) paces
// the program: a frame every display refresh, and one at once after a key;
// a program that polls runs at full speed for a burst after a key and then
// lets the host rest between frames; one busy on tones has frames taken in
// its waits.
#pragma once

namespace zumbrix::platform {

class FramePacing {
 public:
  // After a key, this many empty polls in a row run at full speed (a loop
  // that drains the buffer polls 1000 times and must not be slowed). Past
  // them the program is taken to be waiting, and every kPollsPerFrame empty
  // polls in a frame interval the host rests until the next frame is due or
  // an event comes.
  static constexpr int kBurstPolls = 2000;
  static constexpr int kPollsPerFrame = 64;
  // A program that has not read the keyboard for this long while it waits
  // on tones is busy playing them.
  static constexpr double kBusyMs = 100.0;

  // The program reads the keyboard at `now`, a key there or not: one taken
  // is shown at the next frame, which is then due.
  void Read(double now, bool keyThere) {
    lastReadMs_ = now;
    if (keyThere) keyTaken_ = true;
  }
  // Keys came in: the burst starts again.
  void KeysCame() { emptyPolls_ = 0; }
  // The program polled and found no key: whether the host rests now.
  bool EmptyPoll() {
    ++emptyPolls_;
    ++framePolls_;
    return emptyPolls_ > kBurstPolls && framePolls_ >= kPollsPerFrame;
  }
  // Empty polls as if this many had come in a row.
  void SetEmptyPolls(int polls) { emptyPolls_ = polls; }
  int emptyPolls() const { return emptyPolls_; }

  double lastReadMs() const { return lastReadMs_; }
  double nextFrameMs() const { return nextFrameMs_; }
  // Whether a frame is due where the program looks for a key.
  bool FrameDue(double now) const { return keyTaken_ || now >= nextFrameMs_; }
  // Whether a frame is due in a wait of a program busy on tones.
  bool BusyFrameDue(double now) const {
    return now - lastReadMs_ >= kBusyMs && now >= nextFrameMs_;
  }
  // A frame was shown at `now`; the next is due `frameMs` after the one
  // before, or after `now` when that has passed.
  void Framed(double now, double frameMs) {
    keyTaken_ = false;
    framePolls_ = 0;
    if (now >= nextFrameMs_) {
      nextFrameMs_ += frameMs;
      if (nextFrameMs_ <= now) nextFrameMs_ = now + frameMs;
    }
  }

 private:
  double lastReadMs_ = 0;
  double nextFrameMs_ = 0;
  int emptyPolls_ = 0;
  int framePolls_ = 0;
  bool keyTaken_ = false;
};

}  // namespace zumbrix::platform

// The program's image (everything a new UI process needs to carry on where
// the last one stopped), the kernel's settings, and the messages between the
// kernel and a UI process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "resident/hot_key.h"

namespace ks {

struct State;

// The data file as it was when an image was made: a later store changes it.
// What tells the data file as one store left it from any other: the file's
// identity, its size and a checksum of its bytes (a time stamp alone can
// repeat within its resolution, or be set back).
struct DataStamp {
  uint64_t dev = 0, ino = 0, size = 0;
  int64_t checksum = 0;
  bool operator==(const DataStamp&) const = default;
};
DataStamp StampOf(const std::string& path);

// What the kernel watches, given at every pop-down.
struct KernelSettings {
  HotKey hotKey;
  int ringPort = 0;          // 1..4, 0 none (already checked to be a serial line)
  unsigned idleLimit = 0;    // ticks, 0 none
  std::string label;         // the hot key's text for a second copy
  bool diskSwap = false;     // the image goes to the swap files
  std::string swapName[2];
};

std::string PackImage(const State& st, const DataStamp& stamp);
// False when the bytes are no image (st unchanged then).
bool UnpackImage(std::string_view bytes, State& st, DataStamp& stamp);
std::string PackSettings(const KernelSettings& ks);
bool UnpackSettings(std::string_view bytes, KernelSettings& ks);

// Kernel and UI talk over a stream socket in messages of a type byte, a
// 4-byte length and the bytes.
enum : char {
  kMsgPopUp = 'I',     // kernel -> UI: video mode, reason, status, image
  kMsgPopDown = 'D',   // UI -> kernel: settings, image
  kMsgAskUnload = 'Q', // UI -> kernel
  kMsgUnloadAnswer = 'q',
  kMsgUnload = 'U',    // UI -> kernel: unload when this UI has ended well
  kMsgTerminalBack = 'T',  // UI -> kernel: the bytes that give the terminal back
};
// What the kernel says as it ends after the shell ended under the program.
inline constexpr const char* kShellEndedText = "kestrune: the resident shell has ended";
// passFd (when >= 0) travels with the message as a descriptor of its own.
bool SendMessage(int fd, char type, std::string_view body, int passFd = -1);
// Waits at most timeoutMs (-1 for ever). False on end of stream or error. A
// descriptor that came with the message goes to *passedFd (else closed).
// True when the other end of the socket has closed it (nothing more to read).
bool PeerGone(int fd);
bool ReadMessage(int fd, char& type, std::string& body, int timeoutMs, int* passedFd = nullptr);

// Little helpers for the packed forms.
void PutNumber(std::string& out, int64_t v);
void PutText(std::string& out, std::string_view s);
struct Unpacker {
  std::string_view in;
  bool ok = true;
  int64_t Number();
  std::string Text();
};

}  // namespace ks

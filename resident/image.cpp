// Packing the image and the kernel's settings, and the message framing.
#include "resident/image.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/store.h"

namespace ks {

namespace {

// Flattens the program's state and the kernel's settings into byte strings, reads them back, and
// carries such bytes over a stream socket as typed messages. Both packed forms are built from two
// units, an 8-byte number and a text led by its length as such a number. They hold no field names,
// so the reading side must take the fields in exactly the order the writing side put them. The
// unpackers fill a local copy and hand it over only after the last check has passed. The data
// file's stamp travels at the end of the image.
constexpr const char* kImageTag = "KSIMG1";

// A switch's place in this list is its bit number in the packed image, so the list in SetSwitches
// must keep the same order. A new switch goes into both lists and raises the 11 in both loops.
bool Switch(const Switches& sw, int i) {
  const bool v[] = {sw.usage, sw.quiet, sw.popDown, sw.manual, sw.open,  sw.keys,
                    sw.noOpen, sw.stopMatching, sw.close, sw.diskSwap, sw.debug};
  return v[i];
}

void SetSwitches(Switches& sw, int64_t bits) {
  bool* v[] = {&sw.usage, &sw.quiet, &sw.popDown, &sw.manual, &sw.open,  &sw.keys,
               &sw.noOpen, &sw.stopMatching, &sw.close, &sw.diskSwap, &sw.debug};
  for (int i = 0; i < 11; ++i) *v[i] = (bits >> i) & 1;
}

// A peer that has gone away is a failed write, never a SIGPIPE.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    // send may take only part of the bytes; the loop goes on from where it stopped.
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// timeoutMs bounds each wait for more bytes, not the whole read. End of stream before n bytes is a
// failure, while n of 0 succeeds without waiting.
bool ReadAll(int fd, char* p, size_t n, int timeoutMs) {
  while (n > 0) {
    pollfd pfd{fd, POLLIN, 0};
    int r = poll(&pfd, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t got = read(fd, p, n);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

DataStamp StampOf(const std::string& path) {
  DataStamp s;
  // O_NONBLOCK keeps the open from hanging on a FIFO and O_NOCTTY keeps a terminal from becoming
  // the controlling one; the regular-file test below then turns both away with an all-zero stamp.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return s;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return s;
  }
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = static_cast<uint64_t>(st.st_size);
  // FNV-1a over every byte.
  uint64_t h = 14695981039346656037ull;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Without the unsigned cast a byte from 0x80 up could be sign-extended and disturb the high
    // bits of the sum.
    for (ssize_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(buf[i])) * 1099511628211ull;
  }
  close(fd);
  s.checksum = static_cast<int64_t>(h);
  return s;
}

// Lowest byte first whatever the machine: 258 becomes 02 01 and six zero bytes. Going through
// unsigned lets negative numbers survive the round trip.
void PutNumber(std::string& out, int64_t v) {
  auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((u >> (8 * i)) & 0xff);
}

void PutText(std::string& out, std::string_view s) {
  PutNumber(out, static_cast<int64_t>(s.size()));
  out.append(s);
}

// Too few bytes clear ok, and nothing here sets it again, so a caller can read a run of fields and
// test ok once at the end.
int64_t Unpacker::Number() {
  if (in.size() < 8) {
    ok = false;
    return 0;
  }
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  in.remove_prefix(8);
  return static_cast<int64_t>(u);
}

std::string Unpacker::Text() {
  int64_t n = Number();
  // The length comes from the input itself, so it is held against the bytes left before anything
  // is copied.
  if (!ok || n < 0 || static_cast<uint64_t>(n) > in.size()) {
    ok = false;
    return std::string();
  }
  std::string s(in.substr(0, static_cast<size_t>(n)));
  in.remove_prefix(static_cast<size_t>(n));
  return s;
}

std::string PackImage(const State& st, const DataStamp& stamp) {
  std::string out;
  PutText(out, kImageTag);
  for (int h = 1; h <= 8; ++h) PutText(out, st.sb.h[static_cast<size_t>(h)]);
  PutNumber(out, st.slotCount);
  for (int i = 1; i <= st.slotCount; ++i) PutText(out, st.slot[static_cast<size_t>(i)]);
  int64_t bits = 0;
  // With only usage (bit 0) and manual (bit 3) on, bits is 1 + 8 = 9.
  for (int i = 0; i < 11; ++i) bits |= static_cast<int64_t>(Switch(st.sw, i)) << i;
  PutNumber(out, bits);
  PutText(out, st.sw.baseArg);
  PutText(out, st.progDir);
  PutText(out, st.exePath);
  PutText(out, st.baseName);
  for (int k = 1; k <= 3; ++k) PutText(out, st.envKey[k]);
  PutNumber(out, st.popDownReady);
  PutNumber(out, st.firstRow);
  PutNumber(out, st.lastRow);
  PutNumber(out, st.halfPage);
  PutNumber(out, static_cast<int64_t>(stamp.dev));
  PutNumber(out, static_cast<int64_t>(stamp.ino));
  PutNumber(out, static_cast<int64_t>(stamp.size));
  PutNumber(out, stamp.checksum);
  return out;
}

bool UnpackImage(std::string_view bytes, State& st, DataStamp& stamp) {
  Unpacker u{bytes};
  if (u.Text() != kImageTag) return false;
  State s;
  for (int h = 1; h <= 8; ++h) s.sb.h[static_cast<size_t>(h)] = u.Text();
  int64_t n = u.Number();
  // The count steers the indexing below, so its range must be settled before the loop.
  if (!u.ok || n < 0 || n > kMaxSlots) return false;
  s.slotCount = static_cast<int>(n);
  for (int i = 1; i <= s.slotCount; ++i) {
    s.slot[static_cast<size_t>(i)] = u.Text();
    if (s.slot[static_cast<size_t>(i)].size() != static_cast<size_t>(kRecordLen)) return false;
  }
  SetSwitches(s.sw, u.Number());
  s.sw.baseArg = u.Text();
  s.progDir = u.Text();
  s.exePath = u.Text();
  s.baseName = u.Text();
  for (int k = 1; k <= 3; ++k) s.envKey[k] = u.Text();
  s.popDownReady = static_cast<int>(u.Number());
  s.firstRow = static_cast<int>(u.Number());
  s.lastRow = static_cast<int>(u.Number());
  s.halfPage = static_cast<int>(u.Number());
  DataStamp d;
  d.dev = static_cast<uint64_t>(u.Number());
  d.ino = static_cast<uint64_t>(u.Number());
  d.size = static_cast<uint64_t>(u.Number());
  d.checksum = u.Number();
  if (!u.ok) return false;
  s.slotsRead = true;
  // Copied member by member, so what the image does not carry keeps its value in st, slots above
  // slotCount included.
  st.sb = s.sb;
  st.slotCount = s.slotCount;
  for (int i = 1; i <= s.slotCount; ++i) st.slot[static_cast<size_t>(i)] = s.slot[static_cast<size_t>(i)];
  st.sw = s.sw;
  st.progDir = s.progDir;
  st.exePath = s.exePath;
  st.baseName = s.baseName;
  for (int k = 1; k <= 3; ++k) st.envKey[k] = s.envKey[k];
  st.popDownReady = s.popDownReady;
  st.firstRow = s.firstRow;
  st.lastRow = s.lastRow;
  st.halfPage = s.halfPage;
  st.slotsRead = true;
  stamp = d;
  return true;
}

std::string PackSettings(const KernelSettings& k) {
  std::string out;
  PutNumber(out, k.hotKey.mask);
  PutNumber(out, k.hotKey.scan);
  PutNumber(out, k.ringPort);
  PutNumber(out, k.idleLimit);
  PutText(out, k.label);
  PutNumber(out, k.diskSwap);
  PutText(out, k.swapName[0]);
  PutText(out, k.swapName[1]);
  return out;
}

bool UnpackSettings(std::string_view bytes, KernelSettings& k) {
  Unpacker u{bytes};
  KernelSettings s;
  s.hotKey.mask = static_cast<int>(u.Number());
  s.hotKey.scan = static_cast<int>(u.Number());
  s.ringPort = static_cast<int>(u.Number());
  s.idleLimit = static_cast<unsigned>(u.Number());
  s.label = u.Text();
  s.diskSwap = u.Number() != 0;
  s.swapName[0] = u.Text();
  s.swapName[1] = u.Text();
  // k is written only past this test; refused bytes leave the caller's settings as they were.
  if (!u.ok || s.ringPort < 0 || s.ringPort > 4) return false;
  k = s;
  return true;
}

// The body should stay within 16 MiB, as ReadMessage refuses more. passFd is not closed here and
// remains the caller's.
bool SendMessage(int fd, char type, std::string_view body, int passFd) {
  std::string head(1, type);
  auto n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) head += static_cast<char>((n >> (8 * i)) & 0xff);
  if (passFd >= 0) {
    // The type byte carries the descriptor.
    iovec iov{head.data(), 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passFd, sizeof(int));
    ssize_t w;
    do w = sendmsg(fd, &msg, MSG_NOSIGNAL);
    while (w < 0 && errno == EINTR);
    if (w != 1) return false;
    // The type byte has already gone out with the descriptor; left in head it would be sent twice.
    head.erase(0, 1);
  }
  return WriteAll(fd, head.data(), head.size()) && WriteAll(fd, body.data(), body.size());
}

bool PeerGone(int fd) {
  pollfd pfd{fd, POLLIN, 0};
  if (poll(&pfd, 1, 0) <= 0) return false;
  if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  char c;
  // Peeking leaves a waiting byte for ReadMessage. Only 0 means end of stream; an error such as
  // nothing to read gives -1 and counts as still there.
  return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

bool ReadMessage(int fd, char& type, std::string& body, int timeoutMs, int* passedFd) {
  // Set before anything can fail. A later failure may still leave a received descriptor here, so
  // the caller has to look at it even when the result is false.
  if (passedFd) *passedFd = -1;
  char head[5];
  {
    // The first byte may bring a descriptor along.
    pollfd pfd{fd, POLLIN, 0};
    int r;
    do r = poll(&pfd, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
    // One byte only, matching the sender, which ties the descriptor to the type byte; the length
    // is left for ReadAll.
    iovec iov{head, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t got;
    do got = recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    if (got != 1) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      int passed = -1;
      std::memcpy(&passed, CMSG_DATA(c), sizeof(int));
      // The first descriptor goes to a caller that asked; others are closed so that they do not
      // pile up in this process.
      if (passedFd && *passedFd < 0) *passedFd = passed;
      else close(passed);
    }
  }
  if (!ReadAll(fd, head + 1, 4, timeoutMs)) return false;
  type = head[0];
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(head[1 + i])) << (8 * i);
  // Checked before the body is allocated, so a bad length cannot ask for up to 4 GiB.
  if (n > (1u << 24)) return false;
  body.assign(n, '\0');
  // Once the header is in, the body gets 5 seconds per wait even if timeoutMs was 100; a caller
  // that waits for ever still does.
  return ReadAll(fd, body.data(), n, timeoutMs < 0 ? -1 : 5000);
}

}  // namespace ks

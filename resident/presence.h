// The presence socket: one per user and instance id, through which a second
// copy learns that the program is resident (and how to call it up).
#pragma once

#include <string>

namespace ks {

inline constexpr int kInstanceId = 1013;

// $XDG_RUNTIME_DIR/kestrune, else /tmp/kestrune-UID (runtimeDir "" = unset).
std::string PresenceDir(const std::string& runtimeDir);
// Makes the directory when missing (mode 0700) and checks it: a real
// directory (not a link), owned by this user, open to nobody else. 0, or an
// errno (EPERM for a directory that fails the check).
int CheckPresenceDir(const std::string& dir, bool create);
// Why CheckPresenceDir refuses dir, in words ("" when it does not).
std::string PresenceDirRefusal(const std::string& dir);
std::string PresencePath(const std::string& dir, int id);

// A second copy's question. True when a resident copy of this user answers;
// label and terminal are its hot key's text and the terminal it lives in.
bool AskPresence(const std::string& path, std::string& label, std::string& terminal);

// The kernel's listening socket (non-blocking, close-on-exec). A socket left
// by a killed kernel is replaced; one that answers is not (EADDRINUSE).
// -1 with err set on failure.
int ListenPresence(const std::string& path, int& err);
// Answers one waiting question, if any; a peer of another user gets nothing.
void AnswerPresence(int listenFd, const std::string& label, const std::string& terminal);

}  // namespace ks

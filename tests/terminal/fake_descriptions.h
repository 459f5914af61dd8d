// fake_descriptions.h -- terminal descriptions for the tests, as terminfo gives them
//
// The capabilities of a few real terminals (copied from their terminfo
// entries), so that the terminal's pure parts can be tried without a
// terminal or the library: the keys they send, the strings that draw.
#pragma once

#include <cstdlib>
#include <cstring>

#include "devices/terminal/terminal_description.h"

namespace snake40 {

// A string, a number written "#N", or a flag written "".
struct FakeCapability {
  // The name as terminfo spells it, extended ones such as kUP5 or Tc included. Lookups compare it
  // exactly, case and all.
  const char* name;
  // The first character alone decides the kind: '#' makes it a number, the end of the text a flag,
  // anything else a string. A string capability that begins with '#' could therefore not be
  // written here.
  const char* value;
};

namespace fake {

// tmux-256color: these, and screen's (below)
inline constexpr FakeCapability tmux256[] = {
    {"colors", "#256"},
    {"kDC", "\033[3;2~"},
    {"kEND", "\033[1;2F"},
    {"kHOM", "\033[1;2H"},
    {"kIC", "\033[2;2~"},
    {"kLFT", "\033[1;2D"},
    {"kNXT", "\033[6;2~"},
    {"kPRV", "\033[5;2~"},
    {"kRIT", "\033[1;2C"},
    {"kind", "\033[1;2B"},
    {"kri", "\033[1;2A"},
    {"setab", "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"},
    {"setaf", "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
    {"kDN", "\033[1;2B"},
    {"kDN5", "\033[1;5B"},
    {"kEND5", "\033[1;5F"},
    {"kHOM5", "\033[1;5H"},
    {"kLFT5", "\033[1;5D"},
    {"kNXT5", "\033[6;5~"},
    {"kPRV5", "\033[5;5~"},
    {"kRIT5", "\033[1;5C"},
    {"kUP", "\033[1;2A"},
    {"kUP5", "\033[1;5A"},
};
// screen
inline constexpr FakeCapability screen[] = {
    {"am", ""},
    {"xenl", ""},
    {"colors", "#8"},
    {"bel", "\007"},
    {"bold", "\033[1m"},
    {"civis", "\033[?25l"},
    {"clear", "\033[H\033[J"},
    {"cnorm", "\033[34h\033[?25h"},
    {"cub", "\033[%p1%dD"},
    {"cub1", "\010"},
    {"cud", "\033[%p1%dB"},
    {"cuf", "\033[%p1%dC"},
    {"cup", "\033[%i%p1%d;%p2%dH"},
    {"cuu", "\033[%p1%dA"},
    {"cuu1", "\033M"},
    {"hpa", "\033[%i%p1%dG"},
    {"kbs", "\177"},
    {"kcub1", "\033OD"},
    {"kcud1", "\033OB"},
    {"kcuf1", "\033OC"},
    {"kcuu1", "\033OA"},
    {"kdch1", "\033[3~"},
    {"kend", "\033[4~"},
    {"kf1", "\033OP"},
    {"kf10", "\033[21~"},
    {"kf11", "\033[23~"},
    {"kf12", "\033[24~"},
    {"kf2", "\033OQ"},
    {"kf3", "\033OR"},
    {"kf4", "\033OS"},
    {"kf5", "\033[15~"},
    {"kf6", "\033[17~"},
    {"kf7", "\033[18~"},
    {"kf8", "\033[19~"},
    {"kf9", "\033[20~"},
    {"khome", "\033[1~"},
    {"kich1", "\033[2~"},
    {"knp", "\033[6~"},
    {"kpp", "\033[5~"},
    {"op", "\033[39;49m"},
    {"rev", "\033[7m"},
    {"rmcup", "\033[?1049l"},
    {"rmkx", "\033[?1l\033>"},
    {"setab", "\033[4%p1%dm"},
    {"setaf", "\033[3%p1%dm"},
    {"sgr0", "\033[m\017"},
    {"smcup", "\033[?1049h"},
    {"smkx", "\033[?1h\033="},
    {"vpa", "\033[%i%p1%dd"},
};
// linux
inline constexpr FakeCapability linuxConsole[] = {
    {"am", ""},
    {"xenl", ""},
    {"colors", "#8"},
    {"bel", "\007"},
    {"bold", "\033[1m"},
    {"civis", "\033[?25l\033[?1c"},
    {"clear", "\033[H\033[J"},
    {"cnorm", "\033[?25h\033[?0c"},
    {"cub", "\033[%p1%dD"},
    {"cub1", "\010"},
    {"cud", "\033[%p1%dB"},
    {"cuf", "\033[%p1%dC"},
    {"cup", "\033[%i%p1%d;%p2%dH"},
    {"cuu", "\033[%p1%dA"},
    {"cuu1", "\033[A"},
    {"hpa", "\033[%i%p1%dG"},
    {"kbs", "\177"},
    {"kcub1", "\033[D"},
    {"kcud1", "\033[B"},
    {"kcuf1", "\033[C"},
    {"kcuu1", "\033[A"},
    {"kdch1", "\033[3~"},
    {"kend", "\033[4~"},
    {"kf1", "\033[[A"},
    {"kf10", "\033[21~"},
    {"kf11", "\033[23~"},
    {"kf12", "\033[24~"},
    {"kf2", "\033[[B"},
    {"kf3", "\033[[C"},
    {"kf4", "\033[[D"},
    {"kf5", "\033[[E"},
    {"kf6", "\033[17~"},
    {"kf7", "\033[18~"},
    {"kf8", "\033[19~"},
    {"kf9", "\033[20~"},
    {"khome", "\033[1~"},
    {"kich1", "\033[2~"},
    {"knp", "\033[6~"},
    {"kpp", "\033[5~"},
    {"op", "\033[39;49m"},
    {"rev", "\033[7m"},
    {"setab", "\033[4%p1%dm"},
    {"setaf", "\033[3%p1%dm"},
    {"sgr0", "\033[m\017"},
    {"vpa", "\033[%i%p1%dd"},
};
// vt100
inline constexpr FakeCapability vt100[] = {
    {"am", ""},
    {"xenl", ""},
    {"bel", "\007"},
    {"bold", "\033[1m$<2>"},
    {"clear", "\033[H\033[J$<50>"},
    {"cub", "\033[%p1%dD"},
    {"cub1", "\010"},
    {"cud", "\033[%p1%dB"},
    {"cuf", "\033[%p1%dC"},
    {"cup", "\033[%i%p1%d;%p2%dH$<5>"},
    {"cuu", "\033[%p1%dA"},
    {"cuu1", "\033[A$<2>"},
    {"kbs", "\010"},
    {"kcub1", "\033OD"},
    {"kcud1", "\033OB"},
    {"kcuf1", "\033OC"},
    {"kcuu1", "\033OA"},
    {"kent", "\033OM"},
    {"kf0", "\033Oy"},
    {"kf1", "\033OP"},
    {"kf10", "\033Ox"},
    {"kf2", "\033OQ"},
    {"kf3", "\033OR"},
    {"kf4", "\033OS"},
    {"kf5", "\033Ot"},
    {"kf6", "\033Ou"},
    {"kf7", "\033Ov"},
    {"kf8", "\033Ol"},
    {"kf9", "\033Ow"},
    {"rev", "\033[7m$<2>"},
    {"rmkx", "\033[?1l\033>"},
    {"sgr0", "\033[m\017$<2>"},
    {"smkx", "\033[?1h\033="},
};
// rxvt-unicode
inline constexpr FakeCapability rxvt[] = {
    {"am", ""},
    {"xenl", ""},
    {"colors", "#88"},
    {"bel", "\007"},
    {"bold", "\033[1m"},
    {"civis", "\033[?25l"},
    {"clear", "\033[H\033[2J"},
    {"cnorm", "\033[?12l\033[?25h"},
    {"cub", "\033[%p1%dD"},
    {"cub1", "\010"},
    {"cud", "\033[%p1%dB"},
    {"cuf", "\033[%p1%dC"},
    {"cup", "\033[%i%p1%d;%p2%dH"},
    {"cuu", "\033[%p1%dA"},
    {"cuu1", "\033[A"},
    {"hpa", "\033[%i%p1%dG"},
    {"kDC", "\033[3$"},
    {"kEND", "\033[8$"},
    {"kHOM", "\033[7$"},
    {"kIC", "\033[2$"},
    {"kLFT", "\033[d"},
    {"kNXT", "\033[6$"},
    {"kPRV", "\033[5$"},
    {"kRIT", "\033[c"},
    {"kbs", "\177"},
    {"kcub1", "\033[D"},
    {"kcud1", "\033[B"},
    {"kcuf1", "\033[C"},
    {"kcuu1", "\033[A"},
    {"kdch1", "\033[3~"},
    {"kend", "\033[8~"},
    {"kent", "\033OM"},
    {"kf1", "\033[11~"},
    {"kf10", "\033[21~"},
    {"kf11", "\033[23~"},
    {"kf12", "\033[24~"},
    {"kf2", "\033[12~"},
    {"kf3", "\033[13~"},
    {"kf4", "\033[14~"},
    {"kf5", "\033[15~"},
    {"kf6", "\033[17~"},
    {"kf7", "\033[18~"},
    {"kf8", "\033[19~"},
    {"kf9", "\033[20~"},
    {"kfnd", "\033[1~"},
    {"khome", "\033[7~"},
    {"kich1", "\033[2~"},
    {"knp", "\033[6~"},
    {"kpp", "\033[5~"},
    {"kslt", "\033[4~"},
    {"op", "\033[39;49m"},
    {"rev", "\033[7m"},
    {"rmcup", "\033[r\033[?1049l"},
    {"rmkx", "\033>"},
    {"setab", "\033[48;5;%p1%dm"},
    {"setaf", "\033[38;5;%p1%dm"},
    {"sgr0", "\033[m\033(B"},
    {"smcup", "\033[?1049h"},
    {"smkx", "\033="},
    {"vpa", "\033[%i%p1%dd"},
    {"kDN", "\033[b"},
    {"kDN5", "\033Ob"},
    {"kEND5", "\033[8^"},
    {"kHOM5", "\033[7^"},
    {"kLFT5", "\033Od"},
    {"kNXT5", "\033[6^"},
    {"kPRV5", "\033[5^"},
    {"kRIT5", "\033Oc"},
    {"kUP", "\033[a"},
    {"kUP5", "\033Oa"},
};
// xterm-direct's colours (xterm+direct: colour numbers past 7 are red,
// green and blue), here on screen's strings
inline constexpr FakeCapability direct[] = {
    {"RGB", ""},
    {"colors", "#16777216"},
    {"setab",
     "\033[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m"},
    {"setaf",
     "\033[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m"},
};
// Other ways a description says it takes 24-bit colours: tmux's own flag,
// and RGB as a number or a string (the bits of each colour).
inline constexpr FakeCapability tcFlag[] = {{"Tc", ""}};
// Only number("RGB") finds this one and gives 8; text and flag answer as if it were absent.
inline constexpr FakeCapability rgbNumber[] = {{"RGB", "#8"}};
// This begins with a digit and not with '#', so it is a string: text("RGB") gives "8/8/8" and
// number("RGB") gives -1.
inline constexpr FakeCapability rgbString[] = {{"RGB", "8/8/8"}};

// A terminal that can place its cursor and do nothing else.
inline constexpr FakeCapability none[] = {
    {"cup", "\033[%i%p1%d;%p2%dH"},
};

// One whose cursor wraps as soon as the last column is written.
inline constexpr FakeCapability wrapsAtOnce[] = {
    {"am", ""},
    {"cup", "\033[%i%p1%d;%p2%dH"},
};

// A description: its own capabilities, then (as terminfo's use=) those of
// the one it builds on.
struct Named {
  // What fakeTerminal looks for, so it has to differ from the other names in the table below.
  const char* name;
  // Points at one of the arrays above and copies nothing; those live as long as the program, so
  // the pointer stays good.
  const FakeCapability* capabilities;
  std::size_t count;
  // Null with a count of 0 for a description that stands alone. The search then takes no step and
  // never reads through the pointer.
  const FakeCapability* base = nullptr;
  std::size_t baseCount = 0;
};
// Taking the array by reference lets the compiler count its entries, so the count cannot fall out
// of step when a capability is added or removed.
template <std::size_t N>
constexpr Named named(const char* name, const FakeCapability (&capabilities)[N]) {
  return Named{name, capabilities, N};
}
// The same with a second array to fall back on. Only one level is possible: a base is a plain
// array and has no base of its own.
template <std::size_t N, std::size_t B>
constexpr Named named(const char* name, const FakeCapability (&capabilities)[N],
                      const FakeCapability (&base)[B]) {
  return Named{name, capabilities, N, base, B};
}
// A new description can be asked for only once it has an entry here. Several may share a base, as
// tmux-256color and xterm-direct share screen's strings.
inline constexpr Named terminals[] = {
    named("tmux-256color", tmux256, screen),
    named("screen", screen),
    named("linux", linuxConsole),
    named("vt100", vt100),
    named("rxvt-unicode", rxvt),
    named("xterm-direct", direct, screen),
    named("tc-flag", tcFlag),
    named("rgb-number", rgbNumber),
    named("rgb-string", rgbString),
    named("none", none),
    named("wraps-at-once", wrapsAtOnce),
};

// The description being read: the lookups are plain functions.
inline const Named* current = nullptr;

// Goes through the entries in order and returns the first whose name matches, so a name written
// twice in one array would hide its second value. Null means that the name is not there.
inline const FakeCapability* findIn(const FakeCapability* capabilities, std::size_t count,
                                    const char* name) {
  for (std::size_t i = 0; i < count; ++i)
    if (std::strcmp(capabilities[i].name, name) == 0) return &capabilities[i];
  return nullptr;
}

inline const FakeCapability* find(const char* name) {
  // Before the first call of fakeTerminal nothing is described, and the three lookups below answer
  // as for a terminal that has no capabilities.
  if (current == nullptr) return nullptr;
  // A description's own entries come before its base's: for tmux-256color, colors is found here as
  // 256 and screen's 8 is never reached, while cup is found only in screen.
  const FakeCapability* own = findIn(current->capabilities, current->count, name);
  return own != nullptr ? own : findIn(current->base, current->baseCount, name);
}

// Gives the string as it is written, with its parameters and delays unexpanded: bold on vt100
// still ends in $<2>. A number, a flag and an absent name all give null, so asking for colors as a
// string finds nothing. The pointer is to a literal and stays good after another terminal is
// chosen.
inline const char* text(const char* name) {
  const FakeCapability* found = find(name);
  return found != nullptr && found->value[0] != '#' && found->value[0] != 0 ? found->value
                                                                            : nullptr;
}
// True only for an entry whose value has no characters. A name that is there as a number or a
// string gives false, the same as one that is absent.
inline bool flag(const char* name) {
  const FakeCapability* found = find(name);
  return found != nullptr && found->value[0] == 0;
}
// Reads the digits after the '#', so "#256" gives 256. An absent name and one of another kind both
// give -1, as colors does on vt100, which has no such entry.
inline int number(const char* name) {
  const FakeCapability* found = find(name);
  return found != nullptr && found->value[0] == '#' ? std::atoi(found->value + 1) : -1;
}

}  // namespace fake

// The description of one of the terminals above, by its terminfo name. It
// stays the one read until another is asked for.
inline TerminalDescription fakeTerminal(const char* name) {
  // Cleared first, so that an unknown name ends in the abort below and does not go on with the
  // terminal of an earlier call.
  fake::current = nullptr;
  for (const fake::Named& terminal : fake::terminals)
    if (std::strcmp(terminal.name, name) == 0) fake::current = &terminal;
  if (fake::current == nullptr) std::abort();  // a test asked for a terminal not written here
  // The three functions carry no state of their own and read current at each call. A description
  // kept from an earlier call therefore answers for the terminal asked for last, and two terminals
  // cannot be used side by side: a test has to finish with one before it asks for the next.
  return TerminalDescription{fake::text, fake::flag, fake::number};
}

}  // namespace snake40

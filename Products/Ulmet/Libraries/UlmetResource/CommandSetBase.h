#pragma once
// The kinds of command a command set offers, as the toolbar customiser keeps them per command.

struct CCommandSetBase {
  // Values other than these pass through unchanged.
  enum CommandType : int { Command = 0, Check = 1, Radio = 2, Control = 3, Separator = 4 };
};

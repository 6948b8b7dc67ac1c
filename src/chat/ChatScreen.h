#pragma once
// The chat frame's two screens. The documented calls number them in opposite directions (system
// lines: 0 private, 1 public; gift lines: 0 public, 1 private), so the code names them instead.
namespace vlk {

enum class TChatScreen { Private, Public };

} // namespace vlk

// The application's name, in one place: it picks the folder the saves live in (renaming it
// loses every player's progress) and titles the window.
#pragma once

namespace app {

inline constexpr const char* kOrganisation = "Tiptoe";
inline constexpr const char* kApplication = "tiptoe";
inline constexpr const char* kWindowTitle = "Tiptoe";

}  // namespace app

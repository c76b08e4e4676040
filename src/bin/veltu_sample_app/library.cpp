/*
 * Looks up speakers by id within a meeting and meetings by id within the library, with a linear
 * search each time. A missing id gives nullptr, and the pointers stay valid only until the vector
 * they point into changes.
 */
#include "bin/veltu_sample_app/library.hpp"

#include <algorithm>

namespace sample_app {

const Speaker* Meeting::speaker(const std::string& speaker_id) const {
  auto it = std::find_if(speakers.begin(), speakers.end(),
                         [&](const Speaker& s) { return s.id == speaker_id; });
  return it == speakers.end() ? nullptr : &*it;
}

Meeting* Library::find(const std::string& meeting_id) {
  auto it = std::find_if(meetings.begin(), meetings.end(),
                         [&](const Meeting& m) { return m.id == meeting_id; });
  return it == meetings.end() ? nullptr : &*it;
}

const Meeting* Library::find(const std::string& meeting_id) const {
  // The const lookup reuses the non-const one, which never modifies anything, and hands back its
  // pointer as const.
  return const_cast<Library*>(this)->find(meeting_id);
}

}  // namespace sample_app

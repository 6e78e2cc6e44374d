#pragma once
// The instances of each class a container lists, listed once for a validation
// pass (nothing changes in the containers while it runs). A pass makes a
// monitored lookup for every instance it checks; listing every choice of each
// would cost the square of the instances, so the lookups a pass makes put
// their listing off, and check a value against these lists instead.
#include <memory>

namespace Vek {

class TVfcLookupPassLists;

// New lists for one pass.
std::shared_ptr<TVfcLookupPassLists> VfcNewLookupPassLists();

// The pass's lists are the thread's current ones from the enter to the
// matching leave (nil lists: none are).
void VfcEnterLookupPass(TVfcLookupPassLists* lists);
void VfcLeaveLookupPass() noexcept;

} // namespace Vek

#include "services/protected_storage.h"

// Out of line so that the vtable and type information live in the module once.
ProtectedStorage::~ProtectedStorage() = default;

#include "Services/Shelf/ShelfJobProgress.h"

#include "Services/Shelf/ShelfActionError.h"

void ShelfJobProgress::throwIfCancelled() const {
    if (isCancelled()) throw ShelfActionCancelled();
}

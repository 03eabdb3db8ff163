#include "Services/Notes/NotesModule.h"

#include "Services/Notes/NotesService.h"

void NotesModule::setActive(bool active) {
    if (active) return;
    if (service_) service_->flush();
}

#include "Services/Notes/NotesModule.h"

#include "Services/Notes/NotesService.h"

void NotesModule::setActive(bool active) {
    if (active) return;
    if (auto* service = NotesService::installed()) service->flush();
}

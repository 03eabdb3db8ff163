#include "Services/Island/IslandCommands.h"

IslandCommands& IslandCommands::shared() {
    static IslandCommands* commands = new IslandCommands();  // kept for the process
    return *commands;
}

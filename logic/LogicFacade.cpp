/*
 * Builds the facade from the logic outwards: _logic, which must not be null, comes first because
 * the other members are built from it.
 */
#include "logic/LogicFacade.h"

namespace Stories::Logic {

LogicFacade::LogicFacade(std::unique_ptr<LogicType> logic, const Configuration::Config& config,
                         std::filesystem::path folder)
    : _logic(std::move(logic)),
      _stateSaver(*_logic, config, std::move(folder)),
      _commands(*_logic, _stateSaver),
      _query(_logic->Modules()) {}

}  // namespace Stories::Logic

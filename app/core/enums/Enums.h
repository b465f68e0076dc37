#pragma once

// Every domain enumeration of the application, with its stored values, labels and fixed fields.

#include "core/enums/AuthEnums.h"
#include "core/enums/FinanceEnums.h"
#include "core/enums/FleetEnums.h"
#include "core/enums/GpsEnums.h"
#include "core/enums/HomeEnums.h"
#include "core/enums/RoutingEnums.h"
#include "core/enums/ScanEnums.h"
#include "core/enums/StartupEnums.h"
#include "core/enums/TachographEnums.h"
#include "core/enums/TariffEnums.h"
#include "core/enums/WorkerEnums.h"
#include "core/enums/WorkOrderEnums.h"

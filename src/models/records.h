#pragma once

// The shared records the REST client builds from answers, in one include.
#include "models/api_establishment.h"
#include "models/api_user.h"
#include "models/dashboard_data.h"
#include "models/mobile_money_transaction.h"
#include "models/school_class.h"
#include "models/student_page.h"
#include "models/student_summary.h"

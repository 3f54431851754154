/*
 * Gives the single SignInRefusals, made on first use and never deleted.
 */
#include "services/sign_in_refusals.h"

SignInRefusals &SignInRefusals::instance()
{
    static SignInRefusals *refusals = new SignInRefusals;
    return *refusals;
}

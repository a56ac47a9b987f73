#include "TwLocalLoginUtils.h"

#include "ArdoLoginData.h"

TwLocalLoginUtils& TwLocalLoginUtils::GetInstance()
{
    static TwLocalLoginUtils instance;
    return instance;
}

bool TwLocalLoginUtils::IsLocalLoginMode() const { return ArdoLoginData::GetInstance().GetServerPref22(); }

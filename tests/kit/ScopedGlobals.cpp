#include "tests/kit/ScopedGlobals.h"

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WMapping.h"
#include "corvalib/Utils/WStringList.h"

ScopedEventVariables::ScopedEventVariables()
{
    WStringList names;
    gEventVariables.GetNames(names);
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        mSaved.emplace_back(names.Get(i), gEventVariables.GetValue(names.Get(i)));
}

ScopedEventVariables::~ScopedEventVariables()
{
    gEventVariables.Clear();
    for (const auto& [name, value] : mSaved)
        gEventVariables.SetValue(name.c_str(), value);
}

ScopedRenderStateScale::ScopedRenderStateScale()
    : mScaling(gRenderState->GetScaling()), mScaleFactor(gRenderState->GetScaleFactor()),
      mReferenceHeight(gRenderState->GetReferenceHeight())
{
}

ScopedRenderStateScale::~ScopedRenderStateScale()
{
    gRenderState->SetScaling(mScaling);
    gRenderState->SetScaleFactor(mScaleFactor);
    gRenderState->SetReferenceHeight(mReferenceHeight);
}

#pragma once
// Placeholder until the service records land.
namespace zarimok {}

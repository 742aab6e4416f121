#pragma once
// Placeholder until the host lands.

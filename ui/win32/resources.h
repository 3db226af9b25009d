// Ids of the resources that kvalmark.rc holds beside the layouts' own.
#pragma once

// The font carried for a face that many a Windows lacks.
#define KV_CARRIED_FONT 10

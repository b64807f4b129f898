// The organisation that issues the yield tables. Both yield programs name it
// in their banners ("AGENCY  : " lines) and wingrova in its about box; one
// text, so that every table a user holds names the same publisher.
#pragma once

inline constexpr const char* kTableAgency = "Brackenfold Forest Yield Service";

// The paged on-screen view of the generated table.
#pragma once

void ViewTable();

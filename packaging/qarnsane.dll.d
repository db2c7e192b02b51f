# The backend of the USB document scanners.
qarnsane

"""For the test helpers started as processes of their own (the site, the proxy)."""

import os
import time


def leave_with_parent(parent):
    """A test that crashed cannot stop its helper: the helper then stops by itself."""
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)

window.zvShell = {"picture": "render/shell.png", "screen": {"x": 20, "y": 40, "w": 200, "h": 300}};

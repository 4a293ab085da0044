<path d="M 24 42 L 50 42 L 50 28 L 76 50 L 50 72 L 50 58 L 24 58 Z" fill="#ffffff"/>

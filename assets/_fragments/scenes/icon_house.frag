<path d="M 50 22 L 78 48 L 70 48 L 70 74 L 30 74 L 30 48 L 22 48 Z" fill="#ffffff"/>
<path d="M 43 74 L 43 58 Q 50 52 57 58 L 57 74" fill="#c58a4a"/>

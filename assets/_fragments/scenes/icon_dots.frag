<circle cx="28" cy="50" r="8" fill="#ffffff"/><circle cx="50" cy="50" r="8" fill="#ffffff"/><circle cx="72" cy="50" r="8" fill="#ffffff"/>
